// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The command line: --help, --version, and a hint for anything else.

#include "command_line.h"

#include <cstdio>
#include <cstring>

namespace keyconv {

// Only argv[1] decides the outcome; later arguments are not looked at, so "--help extra" still
// prints the help and yields 0. main tests whether the optional holds a value, not the number in
// it, so a status of 0 ends the program just as 1 does.
std::optional<int> handleCommandLine(int argc, const char *const *argv)
{
    // Also covers an argc of 0, so argv[1] is read only when an argument is there.
    if (argc < 2)
        return std::nullopt;
    const char *argument = argv[1];
    // Whole-string matches: "--helpme" or an empty argument falls through to the refusal below.
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::fputs("Usage: key-converter\n"
                   "大小调转换器: pick a note, choose 转成小调 (to minor) or 转成大调 (to major),\n"
                   "press 转换 (convert), and the display names the relative key.\n"
                   "\n"
                   "Keys: C D E F G A B for the notes, ^ for ^_^, Up for 转成大调,\n"
                   "Down for 转成小调, Return or Enter for 转换. P plays the key the request\n"
                   "started from, then the result's (试听); Escape stops it. Shift+F10 or\n"
                   "the Menu key opens the display's menu.\n"
                   "\n"
                   "Options:\n"
                   "  -h, --help     show this help and exit\n"
                   "  -v, --version  show the version and exit\n"
                   "\n"
                   "It runs on X11, or natively on Wayland where no X server is offered;\n"
                   "set QT_QPA_PLATFORM to choose. See key-converter(1).\n",
                   stdout);
        return 0;
    }
    if (std::strcmp(argument, "--version") == 0 || std::strcmp(argument, "-v") == 0) {
        // KEYCONV_VERSION has to be a string literal macro, since it is joined to its neighbours
        // at compile time.
        std::fputs("key-converter " KEYCONV_VERSION "\n", stdout);
        return 0;
    }
    // Goes to stderr, so standard output carries only requested text. Qt options such as -style
    // end here too, with status 1.
    std::fprintf(stderr,
                 "key-converter: unknown argument '%s'\n"
                 "Try 'key-converter --help' for more information.\n",
                 argument);
    return 1;
}

} // namespace keyconv
