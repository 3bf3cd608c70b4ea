#pragma once

// Checks made around QApplication's construction, so that a missing display
// or a missing Chinese font is reported in one plain line instead of an abort
// or a window of empty boxes.
namespace keyconv {

// True when the window system Qt is about to use can be reached. Otherwise
// prints one line to stderr saying so and how to run the program.
bool displayAvailable();

// Prints a warning to stderr when no installed font has Chinese glyphs.
// Needs a QGuiApplication.
void warnIfNoChineseFont();

// Names the program to the desktop: application name, desktop file, window class.
void setApplicationIdentity();

} // namespace keyconv
