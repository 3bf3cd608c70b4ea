// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Test support: meets, records and dismisses every modal dialog.

#include "dialog_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

// Watches the whole application for dialogs being shown and, for each one it meets, records it,
// runs an optional check and closes it. An event filter on the application notices the Show event
// and starts a zero timer, so the work runs from an event loop and not in the middle of showing.
// Tests collect the records with take(), which also empties the list. A separate helper finds the
// visible tooltip by its class name.
QLabel *shownToolTip()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel *>(w);
    return nullptr;
}

DialogWatcher::DialogWatcher(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

DialogWatcher::~DialogWatcher()
{
    qApp->removeEventFilter(this);
}

QList<DialogWatcher::Seen> DialogWatcher::take()
{
    return std::exchange(seen, {});
}

bool DialogWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application, so it sees the events of all objects and picks out
    // dialogs by type. While pending is set, a further Show starts no second timer. The event is
    // only watched, never consumed.
    if (event->type() == QEvent::Show && !pending && qobject_cast<QDialog *>(watched)) {
        pending = true;
        // Dismiss from the dialog's own event loop, once it is running.
        QTimer::singleShot(0, this, [this] { handleActiveModal(200); });
    }
    return QObject::eventFilter(watched, event);
}

void DialogWatcher::handleActiveModal(int triesLeft)
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog) {
        // A dialog can be shown before it is modal, so this looks again every 10 ms, up to 200
        // times, or about two seconds.
        if (triesLeft > 0) {
            QTimer::singleShot(10, this, [this, triesLeft] { handleActiveModal(triesLeft - 1); });
            return;
        }
        // Shown but never modal: record it so the test fails, and close it.
        pending = false;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                seen.append({d->windowTitle(),
                             QStringLiteral("<not modal>"),
                             {},
                             false,
                             false,
                             d->parentWidget(),
                             {}});
                d->reject();
            }
        }
        return;
    }

    Seen record;
    record.title = dialog->windowTitle();
    record.modal = dialog->isModal();
    record.parent = dialog->parentWidget();
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (box) {
        record.isMessageBox = true;
        record.text = box->text();
        record.iconPicture = box->iconPixmap().toImage();
        for (QAbstractButton *button : box->buttons())
            record.buttons.append(button->text());
    }
    seen.append(record);
    if (whileOpen)
        whileOpen();

    // Cleared before the dismissal, so a dialog that the dismissal itself brings up is met in its
    // turn.
    pending = false;
    if (box && box->buttons().size() == 1 && dismiss == Dismiss::ClickButton) {
        QAbstractButton *ok = box->buttons().constFirst();
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                          ok->mapTo(box, ok->rect().center()));
    } else if (dismiss == Dismiss::PressReturn) {
        QTest::keyClick(dialog, Qt::Key_Return);
    } else if (dismiss == Dismiss::PressEscape) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    // Whatever the way asked for, the dialog must not outlive this call.
    if (QApplication::activeModalWidget() == dialog) {
        record.text += QStringLiteral(" <still open after dismissal>");
        // The list holds a copy made before the check ran, so the amended record has to replace
        // it.
        seen.last() = record;
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
        else
            dialog->close();
    }
}
