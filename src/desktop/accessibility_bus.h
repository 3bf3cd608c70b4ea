// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Whether a screen reader started after the program finds it.

#pragma once

namespace keyconv {

// Call before constructing QApplication. Qt 6.4 asks only as it starts
// whether a screen reader runs, and never again; so the program connects to
// the desktop's accessibility bus at start, as programs of other toolkits do,
// and a screen reader started later finds it. Qt 6.8 connects by itself.
void letLateScreenReadersFindTheProgram();

} // namespace keyconv
