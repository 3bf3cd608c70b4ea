// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

#include "touch_gestures.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QWidget>

namespace keyconv {

// Turns the touches of one widget into at most one synthetic mouse-style event per touch. The
// constructor hooks the filter in and readies a single-shot timer; eventFilter then notes where a
// lone finger lands and starts that timer. Whichever comes first, the timeout, a lift or a
// disqualifying change, clears tracking, and the rest of the touch is swallowed. Being the
// widget's child, the object dies with it.
TouchGestures::TouchGestures(QWidget *widget)
    : QObject(widget)
    , widget(widget)
{
    widget->setAttribute(Qt::WA_AcceptTouchEvents);
    hold.setSingleShot(true);
    hold.setInterval(longPressMilliseconds);
    connect(&hold, &QTimer::timeout, this, &TouchGestures::openMenu);
    widget->installEventFilter(this);
}

void TouchGestures::openMenu()
{
    // Cleared before the menu is requested, so the lift that follows stops at the tracking test
    // and asks for no tooltip.
    tracking = false;
    QContextMenuEvent request(QContextMenuEvent::Mouse, start, widget->mapToGlobal(start));
    QApplication::sendEvent(widget, &request);
}

bool TouchGestures::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched != widget || (type != QEvent::TouchBegin && type != QEvent::TouchUpdate &&
                              type != QEvent::TouchEnd && type != QEvent::TouchCancel))
        return QObject::eventFilter(watched, event);
    const auto *touch = static_cast<const QTouchEvent *>(event);
    // Taken whole: a touch here makes no mouse press, which would place a
    // cursor and hide the tooltip a tap shows.
    event->accept();
    if (type == QEvent::TouchCancel || touch->pointCount() != 1) {
        tracking = false;
        hold.stop();
        return true;
    }
    const QPoint at = touch->points().constFirst().position().toPoint();
    if (type == QEvent::TouchBegin) {
        start = at;
        tracking = true;
        hold.start();
        return true;
    }
    if (!tracking)
        return true;
    // Tested before the lift, so a finger that ends far away is no tap. With a drag distance of
    // 10, 6 across and 5 down count as 11.
    if ((at - start).manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
        tracking = false;
        hold.stop();
        return true;
    }
    if (type == QEvent::TouchEnd) {
        tracking = false;
        hold.stop();
        QHelpEvent request(QEvent::ToolTip, start, widget->mapToGlobal(start));
        QApplication::sendEvent(widget, &request);
    }
    return true;
}

} // namespace keyconv
