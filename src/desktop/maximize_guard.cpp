// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#include "maximize_guard.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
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

// xdg-shell requires a maximized surface to take exactly the size the
// compositor configures, so a window's size bounds are lifted as soon as it is
// reported maximized or full screen. They are put back once it is reported in
// neither state and has its normal size again, whichever of the two Qt reports
// last: Qt applies a configured size at once but reports the state later, and
// a full-screen round trip may never change the size at all.
void obeyConfiguredSizes(QWindow *window)
{
    auto normal = std::make_shared<std::optional<NormalState>>();
    const auto follow = [window, normal] {
        const bool sizedByCompositor =
            (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0;
        if (sizedByCompositor && !*normal) {
            normal->emplace(
                NormalState{window->minimumSize(), window->maximumSize(), window->size()});
            window->setMinimumSize(QSize(0, 0));
            window->setMaximumSize(QSize(unbounded, unbounded));
            // The compositor's full-screen size came while the bounds still
            // held, and it need not send it again: full screen is the screen.
            if ((window->windowStates() & Qt::WindowFullScreen) != 0 && window->screen() != nullptr)
                window->resize(window->screen()->size());
        } else if (!sizedByCompositor && *normal && window->size() == (*normal)->size) {
            window->setMinimumSize((*normal)->minimum);
            window->setMaximumSize((*normal)->maximum);
            normal->reset();
        }
    };
    QObject::connect(window, &QWindow::windowStateChanged, window, follow);
    QObject::connect(window, &QWindow::widthChanged, window, follow);
    QObject::connect(window, &QWindow::heightChanged, window, follow);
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
