// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Hands the desktop's font to the program's widgets when a theme changes it.

#include "desktop_font.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

namespace keyconv {
namespace {

// Meets each theme change as its windows hear of it.
class DesktopFontFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ThemeChange && watched->isWindowType()) {
            const QFont desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
            if (desktop != handedOver) {
                handedOver = desktop;
                handOver(desktop);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void handOver(const QFont &desktop)
    {
        // Drops the per-class fonts the theme gave at start too. Qt's GTK
        // theme has often made it the application's font already, and then
        // this tells no widget: each window is told here, and carries the
        // new font to its widgets before it lays itself out again.
        QApplication::setFont(desktop);
        QEvent change(QEvent::ApplicationFontChange);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            QCoreApplication::sendEvent(window, &change);
    }

    // At start the application's font is the theme's.
    QFont handedOver = QApplication::font();
};

} // namespace

void followDesktopFont()
{
    QCoreApplication::instance()->installEventFilter(
        new DesktopFontFollower(QCoreApplication::instance()));
}

} // namespace keyconv
