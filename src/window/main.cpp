#include "main_window.h"
#include "startup_checks.h"

#include <QApplication>

int main(int /*argc*/, char *argv[])
{
    if (!keyconv::displayAvailable())
        return 1;

    // The program takes no arguments, Qt's own included.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    keyconv::setApplicationIdentity();
    keyconv::warnIfNoChineseFont();

    MainWindow root;
    root.show();
    return QApplication::exec();
}
