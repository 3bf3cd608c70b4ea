#include "main_window.h"
#include "startup_checks.h"

#include <QApplication>

int main(int /*argc*/, char *argv[])
{
    // The program takes no arguments, Qt's own included.
    int qtArgc = 1;
    keyconv::holdStartupMessages();
    QApplication app(qtArgc, argv);
    keyconv::releaseStartupMessages();
    keyconv::setApplicationIdentity();

    MainWindow root;
    keyconv::warnIfNoChineseFont(); // cheap once the window has loaded the font database
    root.show();
    return QApplication::exec();
}
