// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#pragma once

// The six kinds of text the display can hold, worked out independently of the
// handler's own table so that tests can hold the handler against them.

#include <array>
#include <string>
#include <string_view>

namespace testing_support {

inline constexpr std::string_view toMajor = "转成大调";
inline constexpr std::string_view toMinor = "转成小调";

enum class TextClass { Empty, Note, Request, Result, Smiley, ModeEnded, None };

inline bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

inline bool endsWithMode(std::string_view text)
{
    return endsWith(text, toMajor) || endsWith(text, toMinor);
}

inline TextClass classify(const std::string &text)
{
    static const std::string letters = "CDEFGAB";
    if (text.empty())
        return TextClass::Empty;
    if (text.size() == 1 && letters.find(text[0]) != std::string::npos)
        return TextClass::Note;
    if (text.size() > 1 && letters.find(text[0]) != std::string::npos &&
        (text.substr(1) == toMajor || text.substr(1) == toMinor))
        return TextClass::Request;
    for (char letter : letters) {
        const char lower = static_cast<char>(letter - 'A' + 'a');
        if (text == std::string(1, lower) + "小调" || text == std::string(1, letter) + "大调")
            return TextClass::Result;
    }
    if (text == "^_^开心")
        return TextClass::Smiley;
    if (endsWithMode(text))
        return TextClass::ModeEnded;
    return TextClass::None;
}

} // namespace testing_support
