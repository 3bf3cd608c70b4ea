// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// What the Wayland maximize guard decides for one window.

#include "configured_sizes.h"

namespace keyconv {
namespace {

// QWindow's own "no maximum" (QWIDGETSIZE_MAX, which QtGui does not export).
constexpr int unbounded = (1 << 24) - 1;

} // namespace

// The bounds come back once the window is at its normal size again.
void ConfiguredSizes::restoreIfBack()
{
    if (normal && window.size() == normal->size) {
        const NormalState was = *normal;
        normal.reset();
        window.setMinimumSize(was.minimum);
        window.setMaximumSize(was.maximum);
    }
}

void ConfiguredSizes::stateReported(Qt::WindowState state)
{
    if ((state == Qt::WindowMaximized || state == Qt::WindowFullScreen) && !normal) {
        // Qt 6.8 may already have taken the configured size: a fixed window's
        // normal size is its bounds.
        const QSize minimum = window.minimumSize();
        const QSize maximum = window.maximumSize();
        normal = NormalState{minimum, maximum, minimum == maximum ? minimum : window.size()};
        // The maximum first, so that Qt does not shrink the window to the old
        // maximum between the two.
        window.setMaximumSize(QSize(unbounded, unbounded));
        window.setMinimumSize(QSize(0, 0));
    }
    if (state == Qt::WindowFullScreen && normal)
        normal->fullScreen = true;
}

// Acted on once the reports queued behind a state report are in: Qt applies
// each configure's size as it comes (size() shows it) and delivers its state
// later, so on a busy machine a later configure can be applied before this
// report comes.
void ConfiguredSizes::stateSettled()
{
    const Qt::WindowStates states = window.states();
    if (states.testFlag(Qt::WindowFullScreen)) {
        // A compositor that makes the window full screen by itself sizes it
        // while the bounds still hold, and need not say the size again: full
        // screen is the screen.
        if (const std::optional<QSize> screen = window.screenSize())
            window.resize(*screen);
    } else if (!states.testFlag(Qt::WindowMaximized) && normal && normal->fullScreen) {
        // Back from full screen, at another size: sway configures a floating
        // window at the size of the last frame it drew, and a frame drawn full
        // screen can cross the configure that ends full screen. The window
        // takes its own size back.
        window.resize(normal->size);
        restoreIfBack();
    }
}

void ConfiguredSizes::sizeChanged()
{
    restoreIfBack();
}

// Qt 6.8 takes whatever size the compositor configures, also on a window
// whose bounds are fixed (6.4 keeps it within them), so a window in neither
// state takes its own size back once the state of that configure has been
// reported (it comes after the size).
void ConfiguredSizes::sizeSettled()
{
    const QSize fixed = window.minimumSize();
    const bool sizedByCompositor =
        (window.states() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
    if (!normal && !sizedByCompositor && fixed == window.maximumSize() && window.size() != fixed)
        window.resize(fixed);
}

} // namespace keyconv
