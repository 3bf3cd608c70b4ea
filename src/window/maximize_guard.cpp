// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT
#include "maximize_guard.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <optional>
#include <utility>

namespace keyconv {
namespace {

// QWindow's own "no maximum" (QWIDGETSIZE_MAX, which QtGui does not export).
constexpr int unbounded = (1 << 24) - 1;

// xdg-shell requires a maximized or full-screen surface to take exactly the
// size the compositor configures, so a window's size bounds are lifted for as
// long as the compositor holds it in such a state and put back when it leaves.
void obeyConfiguredSizes(QWindow *window)
{
    QObject::connect(
        window, &QWindow::windowStateChanged, window,
        [window, saved = std::optional<std::pair<QSize, QSize>>()](Qt::WindowState state) mutable {
            const bool sizedByCompositor =
                state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
            if (sizedByCompositor && !saved) {
                saved.emplace(window->minimumSize(), window->maximumSize());
                window->setMinimumSize(QSize(0, 0));
                window->setMaximumSize(QSize(unbounded, unbounded));
            } else if (!sizedByCompositor && saved) {
                window->setMinimumSize(saved->first);
                window->setMaximumSize(saved->second);
                saved.reset();
            }
        });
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
            if (auto *window = qobject_cast<QWindow *>(watched); window && window->isTopLevel())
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
