#include "main_window.h"
#include "maximize_guard.h"
#include "platform_choice.h"
#include "startup_checks.h"

#include <QApplication>

int main(int /*argc*/, char *argv[])
{
    // The program takes no arguments, Qt's own included.
    int qtArgc = 1;
    keyconv::choosePlatform();
    keyconv::holdStartupMessages();
    QApplication app(qtArgc, argv);
    keyconv::releaseStartupMessages();
    keyconv::setApplicationIdentity();
    keyconv::keepMaximizeHarmless();

    MainWindow root;
    keyconv::warnIfNoChineseFont(); // cheap once the window has loaded the font database
    root.show();
    return QApplication::exec();
}
