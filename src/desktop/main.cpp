// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The entry point: command line, platform, application, window, event loop.

#include "accessibility_bus.h"
#include "bundled_fonts.h"
#include "command_line.h"
#include "desktop_font.h"
#include "main_window.h"
#include "maximize_guard.h"
#include "platform_choice.h"
#include "session_end.h"
#include "startup_checks.h"
#include "window_placement.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> status = keyconv::handleCommandLine(argc, argv))
        return *status;

    // Qt's own arguments are not taken either: the window is fixed.
    int qtArgc = 1;
    keyconv::choosePlatform();
    keyconv::letLateScreenReadersFindTheProgram();
    keyconv::holdStartupMessages();
    QApplication app(qtArgc, argv);
    keyconv::releaseStartupMessages();
    keyconv::setApplicationIdentity();
    keyconv::addBundledFonts();
    keyconv::keepMaximizeHarmless();
    keyconv::followDesktopFont();

    int status = 0;
    {
        MainWindow root;
        keyconv::warnIfNoChineseFont(); // cheap once the window has loaded the font database
        keyconv::showWindow(root);
        status = QApplication::exec();
    }
    keyconv::endSession(status);
    return status;
}
