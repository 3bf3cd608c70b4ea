// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#include "maximize_guard.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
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
};

// xdg-shell requires a maximized or full-screen surface to take exactly the
// size the compositor configures, so a window's size bounds are lifted as soon
// as it enters such a state and put back only once the compositor has sized it
// back to its normal size. (Qt applies a configured size at once but reports
// the state later, so the state alone cannot say when the bounds may return.)
void obeyConfiguredSizes(QWindow *window)
{
    auto normal = std::make_shared<std::optional<NormalState>>();
    QObject::connect(
        window, &QWindow::windowStateChanged, window, [window, normal](Qt::WindowState state) {
            if ((state == Qt::WindowMaximized || state == Qt::WindowFullScreen) && !*normal) {
                normal->emplace(
                    NormalState{window->minimumSize(), window->maximumSize(), window->size()});
                window->setMinimumSize(QSize(0, 0));
                window->setMaximumSize(QSize(unbounded, unbounded));
            }
        });
    const auto restoreWhenBack = [window, normal] {
        if (*normal && window->size() == (*normal)->size) {
            window->setMinimumSize((*normal)->minimum);
            window->setMaximumSize((*normal)->maximum);
            normal->reset();
        }
    };
    QObject::connect(window, &QWindow::widthChanged, window, restoreWhenBack);
    QObject::connect(window, &QWindow::heightChanged, window, restoreWhenBack);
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
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    QCoreApplication::instance()->installEventFilter(
        new SurfaceWatcher(QCoreApplication::instance()));
}

} // namespace keyconv
