// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// What a screen reader meets in the window beyond Qt's own accessibility.

#pragma once

#include <QWidget>

class QLineEdit;

// What a screen reader meets in the window beyond Qt's own accessibility.
namespace keyconv {

// Installs the program's accessible interfaces. Call before the widgets it
// concerns are created; calling it again does nothing.
void installAccessibility();

// The field reads whole by line, word and character: its whole text is one
// run of attributes (Qt 6.4's own line edit reports empty runs, and screen
// readers then drop the last character). Call before the field is made
// read-only, which is when accessibility first looks at it.
void readWhole(QLineEdit *field);

// The widget is decoration: it stays in the accessible tree as a nameless
// filler, so that its text (the backdrop's copy of the display) is not heard.
void treatAsDecoration(QWidget *widget);

// An invisible child that hands each text it is given to a screen reader as a
// notification, which is spoken at once wherever the focus is. It never
// shows, takes no input and no focus.
class Announcer : public QWidget
{
public:
    explicit Announcer(QWidget *parent);

    void announce(const QString &text);
    // Takes back what was announced, if it is still `text`: a reader
    // reviewing the window no longer finds what is no longer so.
    void withdraw(const QString &text);
};

} // namespace keyconv
