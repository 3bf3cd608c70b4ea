// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#pragma once

// The six kinds of text the display can hold, and what each press makes of a
// text, worked out from the rules independently of the handler's own table so
// that tests can hold the handler against them.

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

// What one press should do: the next display text, or a refusal that keeps it.
struct Prediction
{
    std::string text;
    bool refused = false;
};

// The press rule, from scratch: a note letter starts afresh, ^_^ shows the
// smiley, 转换 turns a letter and a mode into the relative key by the letter
// cycle (minor two letters down, in lower case; major two letters up), and a
// mode is appended unless the text already ends with one.
inline Prediction predictPress(const std::string &text, const std::string &caption)
{
    static const std::string letters = "CDEFGAB";
    const auto letterAt = [](std::size_t i) { return letters[i % letters.size()]; };
    if (caption.size() == 1 && letters.find(caption[0]) != std::string::npos)
        return {caption};
    if (caption == "^_^")
        return {"^_^开心"};
    if (caption == "转换") {
        const std::size_t note = text.empty() ? std::string::npos : letters.find(text[0]);
        if (note != std::string::npos && text.substr(1) == toMinor)
            return {std::string(1, static_cast<char>(letterAt(note + 5) - 'A' + 'a')) + "小调"};
        if (note != std::string::npos && text.substr(1) == toMajor)
            return {std::string(1, letterAt(note + 2)) + "大调"};
        return {text};
    }
    if (caption == toMajor || caption == toMinor) {
        if (endsWithMode(text))
            return {text, true};
        return {text + caption};
    }
    return {text};
}

} // namespace testing_support
