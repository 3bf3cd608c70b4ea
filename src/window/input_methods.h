// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps input methods out of a field that shows text but takes none.

#pragma once

class QWidget;

namespace keyconv {

// The widget tells input methods (fcitx5, ibus) that it takes no text, and
// drops any composing or committed text that still reaches it: its keys then
// reach the window's shortcuts as keys. Qt 6.4's read-only line edit still
// says it takes text, so pinyin would compose into the display and swallow
// the note keys.
void keepInputMethodsOut(QWidget *widget);

} // namespace keyconv
