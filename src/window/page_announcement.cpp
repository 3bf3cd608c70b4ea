// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// A desktop's screen reader hears the notification itself.

#include "page_announcement.h"

namespace keyconv {

void announceOnPage(const QString & /*text*/) {}

} // namespace keyconv
