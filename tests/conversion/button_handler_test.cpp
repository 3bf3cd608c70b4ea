// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The button handler alone: every press, the table, refusals, random runs.

#include "button_handler.h"
#include "text_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using keyconv::buttonClick;
using testing_support::classify;
using testing_support::TextClass;

// Stands in for the window: holds the display text and records every write
// and every error dialog the handler asks for.
struct FakeWindow
{
    std::string display;
    std::vector<std::string> writes;
    std::vector<std::pair<std::string, std::string>> errors;

    // The three callbacks capture this window's address, so the operations must not outlive it or
    // be used after it is copied elsewhere.
    keyconv::DisplayOperations operations()
    {
        return {
            [this] { return display; },
            [this](const std::string &text) {
                display = text;
                // Recorded even when the text is unchanged, which lets a test tell a rewrite of
                // the same text from no write at all.
                writes.push_back(text);
            },
            [this](const std::string &title, const std::string &message) {
                errors.emplace_back(title, message);
            },
        };
    }

    void press(const std::string &caption) { buttonClick(caption, operations()); }
};

// These are std::string copies because the tests join them to other strings with +. They must stay
// above the transitions table: globals in one file are initialised from top to bottom, and the
// table copies them.
const std::string toMajor(testing_support::toMajor);
const std::string toMinor(testing_support::toMinor);
const std::string convert = "转换";

// The fourteen conversions, written out as a musician reads them.
const std::vector<std::pair<std::string, std::string>> conversions = {
    {"C转成小调", "a小调"}, {"D转成小调", "b小调"}, {"E转成小调", "c小调"}, {"F转成小调", "d小调"},
    {"G转成小调", "e小调"}, {"A转成小调", "f小调"}, {"B转成小调", "g小调"}, {"C转成大调", "E大调"},
    {"D转成大调", "F大调"}, {"E转成大调", "G大调"}, {"F转成大调", "A大调"}, {"G转成大调", "B大调"},
    {"A转成大调", "C大调"}, {"B转成大调", "D大调"},
};

// Builds each request by pressing its note and then its mode instead of setting the text, so
// appending a mode is exercised together with converting.
TEST(ButtonHandler, ConvertsEveryRequestToItsRelativeKey)
{
    for (const auto &[request, result] : conversions) {
        SCOPED_TRACE(request);
        // The note is a single byte and the mode is everything after it, so cutting at byte 1
        // never splits a multi-byte character: "C转成小调" gives "C" and "转成小调".
        const std::string note = request.substr(0, 1);
        const std::string mode = request.substr(1);
        FakeWindow window;
        window.press(note);
        window.press(mode);
        EXPECT_EQ(window.display, request);
        window.press(convert);
        EXPECT_EQ(window.display, result);
        window.press(convert);
        EXPECT_EQ(window.display, result) << "a result must not convert again";
        EXPECT_TRUE(window.errors.empty());
    }
}

// The conversions follow the letter cycle: minor two letters down in lower
// case, major two letters up, never with a sharp or flat.
TEST(ButtonHandler, ConversionsFollowTheLetterCycle)
{
    const std::string cycle = "CDEFGAB";
    for (std::size_t i = 0; i < cycle.size(); ++i) {
        FakeWindow minor;
        minor.display = std::string(1, cycle[i]) + toMinor;
        minor.press(convert);
        // Adding 5 modulo 7 steps two letters back without a negative index: C at 0 gives 5, A,
        // which the character arithmetic lowers to a. D at 1 gives 6, b.
        EXPECT_EQ(minor.display, std::string(1, char(cycle[(i + 5) % 7] - 'A' + 'a')) + "小调");

        FakeWindow major;
        major.display = std::string(1, cycle[i]) + toMajor;
        major.press(convert);
        // Two letters up wraps at the end of the cycle: B at 6 gives 8 % 7 = 1, which is D.
        EXPECT_EQ(major.display, std::string(1, cycle[(i + 2) % 7]) + "大调");
    }
}

// One row of the table: a starting text, one press and what must come of it. In a refused row,
// after equals before, since a refusal keeps the text.
struct Transition
{
    const char *name;
    std::string before;
    std::string caption;
    std::string after;
    bool refused;
};

// Every class of display text against every kind of press.
const std::vector<Transition> transitions = {
    {"empty+note", "", "C", "C", false},
    {"empty+smiley", "", "^_^", "^_^开心", false},
    {"empty+major", "", toMajor, toMajor, false},
    {"empty+minor", "", toMinor, toMinor, false},
    {"empty+convert", "", convert, "", false},
    {"note+note", "C", "D", "D", false},
    {"note+smiley", "G", "^_^", "^_^开心", false},
    {"note+major", "A", toMajor, "A转成大调", false},
    {"note+minor", "C", toMinor, "C转成小调", false},
    {"note+convert", "E", convert, "E", false},
    {"request+note", "C转成小调", "B", "B", false},
    {"request+smiley", "C转成小调", "^_^", "^_^开心", false},
    {"request+major", "C转成小调", toMajor, "C转成小调", true},
    {"request+minor", "F转成大调", toMinor, "F转成大调", true},
    {"request+same mode", "F转成大调", toMajor, "F转成大调", true},
    {"request+convert", "G转成小调", convert, "e小调", false},
    {"result+note", "a小调", "F", "F", false},
    {"result+smiley", "E大调", "^_^", "^_^开心", false},
    {"result+major", "a小调", toMajor, "a小调转成大调", false},
    {"result+minor", "C大调", toMinor, "C大调转成小调", false},
    {"result+convert", "a小调", convert, "a小调", false},
    {"smiley+note", "^_^开心", "E", "E", false},
    {"smiley+smiley", "^_^开心", "^_^", "^_^开心", false},
    {"smiley+major", "^_^开心", toMajor, "^_^开心转成大调", false},
    {"smiley+minor", "^_^开心", toMinor, "^_^开心转成小调", false},
    {"smiley+convert", "^_^开心", convert, "^_^开心", false},
    {"mode-ended+note", "转成大调", "D", "D", false},
    {"mode-ended+smiley", "a小调转成大调", "^_^", "^_^开心", false},
    {"mode-ended+major", "^_^开心转成小调", toMajor, "^_^开心转成小调", true},
    {"mode-ended+minor", "转成大调", toMinor, "转成大调", true},
    {"mode-ended+convert", "a小调转成大调", convert, "a小调转成大调", false},
};

TEST(ButtonHandler, MovesEveryClassOfTextAsTheTransitionTableSays)
{
    for (const Transition &t : transitions) {
        SCOPED_TRACE(t.name);
        FakeWindow window;
        // Set directly, not through a press, so writes and errors hold only what the one press
        // under test does.
        window.display = t.before;
        window.press(t.caption);
        EXPECT_EQ(window.display, t.after);
        if (t.refused) {
            // An ASSERT, since the next lines index errors[0] and would read past the end if no
            // error came. It leaves the whole test, so later rows are not tried after such a
            // failure.
            ASSERT_EQ(window.errors.size(), 1u);
            EXPECT_EQ(window.errors[0].first, "错误");
            EXPECT_EQ(window.errors[0].second, "不允许连续转调");
            EXPECT_TRUE(window.writes.empty()) << "a refused press must not write";
        } else {
            EXPECT_TRUE(window.errors.empty());
            // This covers presses that change nothing too: converting an empty text must still
            // write the empty text once.
            ASSERT_EQ(window.writes.size(), 1u) << "every other press writes exactly once";
            EXPECT_EQ(window.writes[0], t.after);
        }
    }
}

TEST(ButtonHandler, UnknownCaptionsRewriteTheTextUnchanged)
{
    // Near misses of real captions: case, spacing and partial texts must not match.
    for (const std::string caption : {"", "c", "H", "C ", " 转换", "转成", "大调", "^_^开心",
                                      "C转成小调", "转成大调转成大调"}) {
        SCOPED_TRACE(caption);
        FakeWindow window;
        window.display = "C转成小调";
        window.press(caption);
        EXPECT_EQ(window.display, "C转成小调");
        // The display alone could not show this: an unmatched caption is expected to write the
        // same text back, not to be ignored.
        EXPECT_EQ(window.writes.size(), 1u);
        EXPECT_TRUE(window.errors.empty());
    }
}

TEST(ButtonHandler, ConvertMatchesTheWholeTextOnly)
{
    // Each text holds a mode or a whole request but is not exactly one. A handler that searched
    // inside the text, or trimmed spaces, would convert some of them.
    for (const std::string text : {"C转成小调 ", " C转成小调", "c转成小调", "CC转成小调",
                                   "a小调C转成小调", "^_^开心转成大调"}) {
        SCOPED_TRACE(text);
        FakeWindow window;
        window.display = text;
        window.press(convert);
        EXPECT_EQ(window.display, text);
    }
}

// The second mode is refused while "C转成小调" is shown. The last press then proves that the refusal
// left no hidden state behind: the first mode still decides the result, a小调.
TEST(ButtonHandler, RefusedPressLeavesTheRequestConvertible)
{
    FakeWindow window;
    for (const std::string caption : {"C", "转成小调", "转成大调"})
        window.press(caption);
    EXPECT_EQ(window.display, "C转成小调");
    EXPECT_EQ(window.errors.size(), 1u);
    window.press(convert);
    EXPECT_EQ(window.display, "a小调");
}

// Long random runs, unknown captions among them, each press held to the
// rule's own prediction: the exact next text, and a refusal exactly when due.
TEST(ButtonHandler, RandomPressesDoExactlyWhatTheRuleSays)
{
    // Convert is listed twice, so it is drawn in 2 of 20 presses on average, twice as often as any
    // other caption.
    const std::vector<std::string> captions = {
        "C",     "D",     "E", "F", "G", "A",    "B",     "^_^",  toMajor, toMinor,
        convert, convert, "",  "X", "c", "转成", "转换 ", "大调", "a小调", "^_^开心"};
    // Each execution draws a new seed, and the trace prints it on failure, so a failing run can be
    // repeated by putting that number here.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> pick(0, captions.size() - 1);

    // Each run starts from an empty display and carries its text through 2000 presses, so states
    // build on one another.
    for (int run = 0; run < 50; ++run) {
        FakeWindow window;
        for (int i = 0; i < 2000; ++i) {
            const std::string &caption = captions[pick(random)];
            // Copied, not referenced, because the press overwrites the display and the prediction
            // and failure messages need the old text.
            const std::string before = window.display;
            const std::size_t errorsBefore = window.errors.size();
            const std::size_t writesBefore = window.writes.size();
            const testing_support::Prediction expected =
                testing_support::predictPress(before, caption);
            window.press(caption);

            const bool refused = window.errors.size() == errorsBefore + 1;
            // ASSERT ends the test at the first mismatch, so one fault does not produce messages
            // for up to 100000 presses.
            ASSERT_EQ(refused, expected.refused) << before << " + " << caption;
            ASSERT_EQ(window.display, expected.text) << before << " + " << caption;
            // With 5 writes so far, a refused press must leave 5 and any other press must make 6.
            ASSERT_EQ(window.writes.size(), writesBefore + (refused ? 0 : 1));
            // Holds the six classes closed under pressing: whatever the sequence, the text must
            // stay in one of them, so a text such as two modes in a row after an unlisted
            // beginning cannot slip in through a caption that matches nothing.
            ASSERT_NE(classify(window.display), TextClass::None)
                << before << " + " << caption << " gave " << window.display;
        }
    }
}

} // namespace
