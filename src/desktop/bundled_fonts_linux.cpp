// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// On Linux every font comes from the system, through fontconfig.

#include "bundled_fonts.h"

namespace keyconv {

void addBundledFonts() {}

} // namespace keyconv
