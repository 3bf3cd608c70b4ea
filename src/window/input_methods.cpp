// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps input methods out of a field that shows text but takes none.

#include "input_methods.h"

#include <QInputMethodQueryEvent>
#include <QWidget>

namespace keyconv {
namespace {

class InputMethodRefusal : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            event->accept(); // dropped: nothing composes into the field
            return true;
        }
        if (event->type() == QEvent::InputMethodQuery) {
            // The widget answers the rest (a reader's cursor rectangle, say);
            // only whether it takes text is answered here.
            watched->event(event);
            auto *query = static_cast<QInputMethodQueryEvent *>(event);
            if (query->queries().testFlag(Qt::ImEnabled))
                query->setValue(Qt::ImEnabled, false);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepInputMethodsOut(QWidget *widget)
{
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
    widget->installEventFilter(new InputMethodRefusal(widget));
}

} // namespace keyconv
