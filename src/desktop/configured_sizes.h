// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// What the Wayland maximize guard decides for one window, apart from the
// window: fed the window's state reports and size changes as Qt delivers
// them, and the moments the event loop has taken in what was queued behind
// them, it sets the window's bounds and size.

#pragma once

#include <QSize>
#include <Qt>

#include <optional>

namespace keyconv {

// The window as the guard sees it and changes it.
class SizedWindow
{
public:
    virtual ~SizedWindow() = default;
    virtual QSize size() const = 0;
    virtual QSize minimumSize() const = 0;
    virtual QSize maximumSize() const = 0;
    virtual Qt::WindowStates states() const = 0;
    // The size of its screen, if it is on one.
    virtual std::optional<QSize> screenSize() const = 0;
    virtual void resize(QSize to) = 0;
    virtual void setMinimumSize(QSize bound) = 0;
    virtual void setMaximumSize(QSize bound) = 0;
};

// xdg-shell requires a maximized surface to take exactly the size the
// compositor configures, so a window's size bounds are lifted as soon as it is
// reported maximized or full screen, and put back only once it has changed
// back to its normal size. A state report cannot tell when: Qt applies a
// configured size at once but reports the state later, and reports a
// configure that only changes the focus as "normal", in the middle of a
// maximize it asked for.
class ConfiguredSizes
{
public:
    explicit ConfiguredSizes(SizedWindow &window)
        : window(window)
    {}

    // Qt reported the window's state (after it applied the configure's size).
    void stateReported(Qt::WindowState state);
    // The reports queued behind a state report are in (the event loop's
    // next turn after it).
    void stateSettled();
    // The window's size changed, by the compositor or by the guard.
    void sizeChanged();
    // The state of the configure that changed the size has been reported
    // (the event loop's next turn after the change).
    void sizeSettled();

private:
    // The bounds a window had before the compositor sized it, and its size
    // then.
    struct NormalState
    {
        QSize minimum;
        QSize maximum;
        QSize size;
        // Made full screen since: only the compositor does that, and only
        // the compositor ends it (a maximize may be the program's own
        // request).
        bool fullScreen = false;
    };

    void restoreIfBack();

    SizedWindow &window;
    std::optional<NormalState> normal;
};

} // namespace keyconv
