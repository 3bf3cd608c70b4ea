// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#pragma once

// Start-up reporting around QApplication's construction, so that a missing
// display or a missing Chinese font is reported in one plain line instead of
// an abort or a window of empty boxes.
namespace keyconv {

// Call before constructing QApplication: holds Qt's messages back while it
// connects to the window system. If that fails, Qt ends with a fatal message
// (an abort and a core dump); instead, one line says what is missing and how
// to run the program, and the process exits with status 1.
void holdStartupMessages();

// Call once QApplication stands: prints what was held back and lets Qt's
// messages through as usual.
void releaseStartupMessages();

// Prints a warning to stderr when no installed font has Chinese glyphs.
// Needs a QGuiApplication.
void warnIfNoChineseFont();

// Names the program to the desktop: application name, desktop file, window class.
void setApplicationIdentity();

} // namespace keyconv
