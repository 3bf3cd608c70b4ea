// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The command line the program takes before it opens its window.

#pragma once

#include <optional>

namespace keyconv {

// The program opens its window when started without arguments. --help and
// --version print to standard output and need no display; anything else is
// refused with a hint. Returns the exit status when the program should stop
// here, or nothing when it should open its window.
std::optional<int> handleCommandLine(int argc, const char *const *argv);

} // namespace keyconv
