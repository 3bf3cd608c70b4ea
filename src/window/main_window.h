// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The converter's one window.

#pragma once

#include "button_handler.h"
#include "window_layout.h"

#include <QPixmap>
#include <QWidget>

namespace keyconv {
class Announcer;
class Listening;
} // namespace keyconv

class QLabel;
class QLineEdit;
class QPushButton;

// The converter's one window: a read-only display of the display text, a
// white backdrop band, the keypad, the two mode buttons and the convert button,
// each at a fixed place in a fixed 270x300 window. A desktop font too large
// for that design grows the whole design in proportion, and a dark palette
// darkens the band.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    const QString &displayText() const { return contentVar; }

    // The factor by which the design grows for the user's font; 1 at Qt's
    // default font, where the window is 270x300.
    qreal layoutScale() const { return designScale; }

    // Hands a caption to the handler exactly as the button bearing it does.
    void press(const QString &caption);

    // Whether the display shows a result, whose two keys can be heard.
    bool hasKeysToHear() const;
    // Plays the key the request started from, then the result's key (the P
    // key, and 试听 in the display's menu); nothing without a result.
    void playKeys();
    // Stops what plays (Escape, and any new request).
    void stopKeys();

signals:
    // The display text was written (also when it kept its value).
    void displayTextChanged(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void followPalette();
    bool followsPalette() const;
    void setDisplayText(const QString &text);
    void showError(const QString &title, const QString &message);
    void showDisplayMenu(const QPoint &position);
    QPushButton *addButton(std::string_view caption, const QRect &geometry);
    void openFocusMenu();

    QString contentVar;
    keyconv::DisplayOperations operations;
    QLabel *l = nullptr;
    QLineEdit *contentEntry = nullptr;
    QPushButton *btnCompute = nullptr;
    keyconv::Announcer *announcer = nullptr;
    keyconv::Listening *listening = nullptr;    // P, Escape and the line below the keypad
    QPixmap errorPicture;                       // the refusal dialog's icon, made once
    std::vector<keyconv::Placement> placements; // every placed widget's design
    qreal designScale = 1;
};
