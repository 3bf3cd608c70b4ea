// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#include "maximize_guard.h"

#include "platform_choice.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

namespace keyconv {
namespace {

// QWindow's own "no maximum" (QWIDGETSIZE_MAX, which QtGui does not export).
constexpr int unbounded = (1 << 24) - 1;

// The bounds a window had before the compositor sized it, and its size then.
struct NormalState
{
    QSize minimum;
    QSize maximum;
    QSize size;
    // Made full screen since: only the compositor does that, and only the
    // compositor ends it (a maximize may be the program's own request).
    bool fullScreen = false;
};

// xdg-shell requires a maximized surface to take exactly the size the
// compositor configures, so a window's size bounds are lifted as soon as it is
// reported maximized or full screen, and put back only once it has changed
// back to its normal size. A state report cannot tell when: Qt applies a
// configured size at once but reports the state later, and reports a
// configure that only changes the focus as "normal", in the middle of a
// maximize it asked for.
void obeyConfiguredSizes(QWindow *window)
{
    auto normal = std::make_shared<std::optional<NormalState>>();
    // The bounds come back once the window is at its normal size again.
    const auto restoreIfBack = [window, normal] {
        if (*normal && window->size() == (*normal)->size) {
            window->setMinimumSize((*normal)->minimum);
            window->setMaximumSize((*normal)->maximum);
            *normal = std::nullopt;
        }
    };
    QObject::connect(
        window, &QWindow::windowStateChanged, window,
        [window, normal, restoreIfBack](Qt::WindowState state) {
            if ((state == Qt::WindowMaximized || state == Qt::WindowFullScreen) && !*normal) {
                // Qt 6.8 may already have taken the configured size: a
                // fixed window's normal size is its bounds.
                const QSize minimum = window->minimumSize();
                const QSize maximum = window->maximumSize();
                normal->emplace(
                    NormalState{minimum, maximum, minimum == maximum ? minimum : window->size()});
                // The maximum first, so that Qt does not shrink the window
                // to the old maximum between the two.
                window->setMaximumSize(QSize(unbounded, unbounded));
                window->setMinimumSize(QSize(0, 0));
            }
            if (state == Qt::WindowFullScreen)
                (*normal)->fullScreen = true;
            // Acted on once the reports queued behind this one are in: Qt
            // applies each configure's size as it comes (size() shows it) and
            // delivers its state later, so on a busy machine a later
            // configure can be applied before this report comes.
            QTimer::singleShot(0, window, [window, normal, restoreIfBack] {
                const Qt::WindowStates states = window->windowStates();
                if (states.testFlag(Qt::WindowFullScreen)) {
                    // A compositor that makes the window full screen by
                    // itself sizes it while the bounds still hold, and need
                    // not say the size again: full screen is the screen.
                    if (window->screen() != nullptr)
                        window->resize(window->screen()->size());
                } else if (!states.testFlag(Qt::WindowMaximized) && *normal &&
                           (*normal)->fullScreen) {
                    // Back from full screen, at another size: sway configures
                    // a floating window at the size of the last frame it
                    // drew, and a frame drawn full screen can cross the
                    // configure that ends full screen. The window takes its
                    // own size back.
                    window->resize((*normal)->size);
                    restoreIfBack();
                }
            });
        });
    // On every size change: the bounds come back with the normal size; and
    // Qt 6.8 takes whatever size the compositor configures, also on a window
    // whose bounds are fixed (6.4 keeps it within them), so a window in
    // neither state takes its own size back once the state of that configure
    // has been reported (it comes after the size).
    const auto sizeChanged = [window, normal, restoreIfBack] {
        restoreIfBack();
        QTimer::singleShot(0, window, [window, normal] {
            const QSize fixed = window->minimumSize();
            const bool sizedByCompositor =
                (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
            if (!*normal && !sizedByCompositor && fixed == window->maximumSize() &&
                window->size() != fixed)
                window->resize(fixed);
        });
    };
    QObject::connect(window, &QWindow::widthChanged, window, sizeChanged);
    QObject::connect(window, &QWindow::heightChanged, window, sizeChanged);
}

// Meets every top-level window as its native surface is made.
class SurfaceWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto *window = qobject_cast<QWindow *>(watched);
                window != nullptr && window->isTopLevel())
                obeyConfiguredSizes(window);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepMaximizeHarmless()
{
    if (!runsOnWayland())
        return;
    QCoreApplication::instance()->installEventFilter(
        new SurfaceWatcher(QCoreApplication::instance()));
}

} // namespace keyconv
