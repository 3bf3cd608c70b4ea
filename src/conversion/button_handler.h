// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#pragma once

// The key converter's whole logic: every button press of the window goes
// through buttonClick. Standard C++ only, so it runs and tests without a GUI.

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace keyconv {

// What a press needs from the window. The handler keeps no state of its own:
// the display text is the program's whole state.
struct DisplayOperations
{
    std::function<std::string()> readDisplay;
    std::function<void(const std::string &text)> writeDisplay;
    // Shows the modal error dialog and returns once the user has dismissed it.
    std::function<void(const std::string &title, const std::string &message)> showError;
};

// Keypad captions in layout order: the seven note letters, then the smiley.
// (Named with a trailing underscore because `operator` is a C++ keyword.)
inline constexpr std::array<std::string_view, 8> operator_ = {"C", "D", "E", "F",
                                                              "G", "A", "B", "^_^"};
// Mode captions in layout order.
inline constexpr std::array<std::string_view, 2> operators = {"转成大调", "转成小调"};
inline constexpr std::string_view convertCaption = "转换";
inline constexpr std::string_view smileyCaption = "^_^";
inline constexpr std::string_view smileyText = "^_^开心";
inline constexpr std::string_view errorTitle = "错误";
inline constexpr std::string_view errorMessage = "不允许连续转调";

// Handles one press of the button captioned `btn`: reads the display text,
// works out the next one and writes it back, or shows the error dialog and
// leaves the text alone when a mode caption would follow another.
void buttonClick(std::string_view btn, const DisplayOperations &ops);

} // namespace keyconv
