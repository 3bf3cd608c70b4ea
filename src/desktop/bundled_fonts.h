// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Fonts the program carries where the system has none of them.

#pragma once

namespace keyconv {

// Makes the fonts shipped beside the program known to Qt (on Windows,
// FreeSerif for the key signature's music symbols); on Linux the system's
// fonts serve. Call once the application exists.
void addBundledFonts();

} // namespace keyconv
