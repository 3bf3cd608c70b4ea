// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Test support: meets, records and dismisses every modal dialog.

#pragma once

#include <QImage>
#include <QList>
#include <QMessageBox>
#include <QObject>

#include <functional>

// Meets every modal dialog the application shows: records what it looked
// like, runs an optional check while it is open, then dismisses it as a user
// would. A dialog nobody expected is recorded and closed too, so a test fails
// on it instead of hanging in its event loop.
class QLabel;

// The tooltip on screen, if one is shown (Qt shows it in a label of its own).
QLabel *shownToolTip();

class DialogWatcher : public QObject
{
    Q_OBJECT

public:
    enum class Dismiss { ClickButton, PressReturn, PressEscape };

    struct Seen
    {
        QString title;
        QString text;
        QImage iconPicture; // the icon as the box shows it
        bool isMessageBox = false;
        bool modal = false;
        QWidget *parent = nullptr;
        QStringList buttons;
    };

    explicit DialogWatcher(QObject *parent = nullptr);
    ~DialogWatcher() override;

    void setDismiss(Dismiss how) { dismiss = how; }
    // Runs while each dialog is open, before it is dismissed.
    void setWhileOpen(std::function<void()> check) { whileOpen = std::move(check); }

    // The dialogs met since the last call.
    QList<Seen> take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleActiveModal(int triesLeft);

    Dismiss dismiss = Dismiss::ClickButton;
    std::function<void()> whileOpen;
    QList<Seen> seen;
    bool pending = false;
};
