// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// On a web page a modal dialog opens and the event returns to the browser;
// the window takes no input until the dialog is dismissed. (Waiting inside
// the event would need the whole program built with asyncify.)

#include "modal_dialog.h"

#include <QDialog>

namespace keyconv {

void showModally(QDialog *dialog)
{
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

} // namespace keyconv
