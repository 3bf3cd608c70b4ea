// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// On a web page the page is the window: Qt draws no frame or close button, the
// window sits at the top left of the page's area for it, and the page is told
// the window's size, now and whenever the user's font changes it, so that it
// gives the area exactly that size (and centres it).

#include "window_placement.h"

#include <QEvent>
#include <QObject>
#include <QScreen>
#include <QWidget>

#include <emscripten.h>

namespace keyconv {
namespace {

// The page's page.js defines keyConverterWindowSize; a page of Qt's own has none.
EM_JS(void, tellPageWindowSize, (int width, int height), {
    if (typeof globalThis.keyConverterWindowSize == "function")
        globalThis.keyConverterWindowSize(width, height);
});

// Qt keeps a window within its screen, the page's area, which grows only
// once the browser has laid the page out again: until then the window is cut
// to the area's old size, and it takes its own size back when the area has it.
class PageFitter : public QObject
{
public:
    explicit PageFitter(QWidget *window)
        : QObject(window)
        , window(window)
    {
        window->installEventFilter(this);
        connect(window->screen(), &QScreen::geometryChanged, this, &PageFitter::takeOwnSize);
    }

    void tellPage() const
    {
        // The window's fixed size, not what the area cut it to.
        tellPageWindowSize(window->minimumWidth(), window->minimumHeight());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Resize)
            tellPage();
        return QObject::eventFilter(watched, event);
    }

private:
    void takeOwnSize()
    {
        if (window->size() != window->minimumSize())
            window->resize(window->minimumSize());
    }

    QWidget *window;
};

} // namespace

void showWindow(QWidget &window)
{
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.move(0, 0);
    (new PageFitter(&window))->tellPage();
    window.show();
}

} // namespace keyconv
