// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// On a desktop a modal dialog runs its own event loop until dismissed.

#include "modal_dialog.h"

#include <QDialog>

namespace keyconv {

void showModally(QDialog *dialog)
{
    dialog->exec();
}

} // namespace keyconv
