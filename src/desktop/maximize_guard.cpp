// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#include "maximize_guard.h"

#include "configured_sizes.h"
#include "platform_choice.h"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace keyconv {
namespace {

// The window the guard decides for, as Qt has it.
class QtSizedWindow : public SizedWindow
{
public:
    explicit QtSizedWindow(QWindow *window)
        : window(window)
    {}
    QSize size() const override { return window->size(); }
    QSize minimumSize() const override { return window->minimumSize(); }
    QSize maximumSize() const override { return window->maximumSize(); }
    Qt::WindowStates states() const override { return window->windowStates(); }
    std::optional<QSize> screenSize() const override
    {
        if (window->screen() == nullptr)
            return std::nullopt;
        return window->screen()->size();
    }
    void resize(QSize to) override { window->resize(to); }
    void setMinimumSize(QSize bound) override { window->setMinimumSize(bound); }
    void setMaximumSize(QSize bound) override { window->setMaximumSize(bound); }

private:
    QWindow *window;
};

// A window and the guard's decisions for it, for as long as it lives.
struct Guarded
{
    explicit Guarded(QWindow *window)
        : sized(window)
        , sizes(sized)
    {}
    QtSizedWindow sized;
    ConfiguredSizes sizes;
};

// Hands the window's state reports and size changes to the guard, each
// followed by the event loop's next turn, when what Qt queued behind it is in
// (see ConfiguredSizes).
void obeyConfiguredSizes(QWindow *window)
{
    auto guarded = std::make_shared<Guarded>(window);
    QObject::connect(
        window, &QWindow::windowStateChanged, window, [window, guarded](Qt::WindowState state) {
            guarded->sizes.stateReported(state);
            QTimer::singleShot(0, window, [guarded] { guarded->sizes.stateSettled(); });
        });
    const auto sizeChanged = [window, guarded] {
        guarded->sizes.sizeChanged();
        QTimer::singleShot(0, window, [guarded] { guarded->sizes.sizeSettled(); });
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
