// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The button handler: the press rule and the fourteen-row conversion table.

#include "button_handler.h"

#include <algorithm>

namespace keyconv {
namespace {

struct Conversion
{
    std::string_view request;
    std::string_view result;
};

// Relative keys by letter name only: "转成小调" gives the letter two places
// before the note, "转成大调" the letter two places after it, never with a
// sharp or a flat. Kept as literal pairs and matched against the whole text.
constexpr std::array<Conversion, 14> conversionTable = {{
    {"C转成小调", "a小调"},
    {"D转成小调", "b小调"},
    {"E转成小调", "c小调"},
    {"F转成小调", "d小调"},
    {"G转成小调", "e小调"},
    {"A转成小调", "f小调"},
    {"B转成小调", "g小调"},
    {"C转成大调", "E大调"},
    {"D转成大调", "F大调"},
    {"E转成大调", "G大调"},
    {"F转成大调", "A大调"},
    {"G转成大调", "B大调"},
    {"A转成大调", "C大调"},
    {"B转成大调", "D大调"},
}};

bool isNoteLetter(std::string_view btn)
{
    return std::find(operator_.begin(), operator_.begin() + 7, btn) != operator_.begin() + 7;
}

bool isModeCaption(std::string_view btn)
{
    return std::find(operators.begin(), operators.end(), btn) != operators.end();
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool endsWithModeCaption(std::string_view text)
{
    return std::any_of(operators.begin(), operators.end(),
                       [text](std::string_view mode) { return endsWith(text, mode); });
}

} // namespace

void buttonClick(std::string_view btn, const DisplayOperations &ops)
{
    std::string content = ops.readDisplay();

    if (isNoteLetter(btn)) {
        content = btn;
    } else if (btn == smileyCaption) {
        content = smileyText;
    } else if (btn == convertCaption) {
        // Rows are tried in order; a text that is no request stays as it is.
        const auto row =
            std::find_if(conversionTable.begin(), conversionTable.end(),
                         [&content](const Conversion &c) { return c.request == content; });
        if (row != conversionTable.end())
            content = row->result;
    } else if (isModeCaption(btn)) {
        if (endsWithModeCaption(content)) {
            ops.showError(std::string(errorTitle), std::string(errorMessage));
            return;
        }
        content += btn;
    }

    // Written on every press that was not refused, even when nothing changed.
    ops.writeDisplay(content);
}

} // namespace keyconv
