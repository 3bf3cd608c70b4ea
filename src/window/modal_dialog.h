// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Showing a dialog that blocks the window until it is dismissed.

#pragma once

class QDialog;

namespace keyconv {

// Shows `dialog` modally; it must delete itself on close. On a desktop this
// returns once the user has dismissed it. A web page cannot wait inside an
// event (the browser holds the page until the event returns): there it
// returns at once, the dialog still blocking the window until dismissed.
void showModally(QDialog *dialog);

} // namespace keyconv
