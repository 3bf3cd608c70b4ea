// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// What a mouse user hovers and right-clicks for, by touch: a tap on a widget
// shows its tooltip, and a finger held still on it opens its context menu.

#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

namespace keyconv {

// How long a finger stays still on the widget before its menu opens: the
// touch convention for a long press.
inline constexpr int longPressMilliseconds = 500;

// Installed on one widget, it takes that widget's touches (so that no mouse
// press is made of them) and turns them into the events a mouse makes: a
// tap, a touch lifted before the long press and without moving, becomes a
// tooltip request at the finger; a long press becomes a context-menu request
// there, which the widget answers as it answers a right click. A finger that
// moves, a second finger or a cancelled touch makes neither.
class TouchGestures : public QObject
{
public:
    explicit TouchGestures(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openMenu();

    QWidget *widget;
    QTimer hold;
    QPoint start;
    bool tracking = false;
};

} // namespace keyconv
