// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Where the platform's own accessibility leaves an announcement unspoken,
// handing it on to what speaks it.

#pragma once

class QString;

namespace keyconv {

// On a desktop, nothing: the accessibility bridge carries the notification
// to the screen reader. On a web page, Qt's elements for screen readers
// carry no live region, so the text goes to the page's own.
void announceOnPage(const QString &text);

} // namespace keyconv
