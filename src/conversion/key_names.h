// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <string_view>

namespace keyconv {

// The display shows relative keys by bare letter ("c小调"). For a conversion
// result this returns the key as a musician spells it, with its sharp or flat
// and its key signature ("升c小调，4个升号"); for any other text, "".
std::string fullKeyName(std::string_view displayText);

} // namespace keyconv
