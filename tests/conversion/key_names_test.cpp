// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The spelled names and key signatures against the facts, written out.

#include "key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Checks the spelled key names and the key signatures against hand-written tables. Both lookups
// take the same short result text, a bare letter plus the mode, and each has one test over the
// fourteen results and one over texts that must be refused. Refusal takes a different form in
// each: an empty string from the name lookup, an empty optional from the signature lookup.
TEST(FullKeyName, SpellsEachResultWithItsAccidentalAndSignature)
{
    // The input never carries an accidental, so the lookup has to supply it: "c小调" comes back as C
    // sharp minor with 4 sharps, "E大调" as E flat major with 3 flats. The comparison is exact,
    // including the full-width comma.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a小调", "a小调，无升降号"},  {"b小调", "b小调，2个升号"},   {"c小调", "升c小调，4个升号"},
        {"d小调", "d小调，1个降号"},   {"e小调", "e小调，1个升号"},   {"f小调", "升f小调，3个升号"},
        {"g小调", "升g小调，5个升号"}, {"E大调", "降E大调，3个降号"}, {"F大调", "F大调，1个降号"},
        {"G大调", "G大调，1个升号"},   {"A大调", "降A大调，4个降号"}, {"B大调", "降B大调，2个降号"},
        {"C大调", "C大调，无升降号"},  {"D大调", "D大调，2个升号"},
    };
    for (const auto &[result, spelled] : expected)
        EXPECT_EQ(keyconv::fullKeyName(result), spelled) << result;
}

TEST(FullKeyName, IsEmptyForAnythingButAResult)
{
    // Near misses count as well: "A小调" differs from a valid result only in case, and "a小调 " only
    // by a trailing space, so input must be neither case-folded nor trimmed.
    for (const std::string text :
         {"", "C", "C转成小调", "^_^开心", "a小调转成大调", "A小调", "a小调 "})
        EXPECT_EQ(keyconv::fullKeyName(text), "") << text;
}

// The fourteen signatures, written out from the rules of engraving: how many
// sharps or flats, which notes, and where each sits on the treble staff and on
// the bass staff (steps up from the bottom line).
TEST(KeySignature, EachResultHasItsSignatureInOrderAndPlace)
{
    struct Place
    {
        std::string treble;
        int trebleStep;
        std::string bass;
        int bassStep;
    };
    // Order matters, because a signature of n marks is checked against the first n entries: 2
    // sharps means F then C. Each bass step is two below its treble step.
    const std::vector<Place> sharps = {{"F5", 8, "F3", 6},
                                       {"C5", 5, "C3", 3},
                                       {"G5", 9, "G3", 7},
                                       {"D5", 6, "D3", 4},
                                       {"A4", 3, "A2", 1}};
    const std::vector<Place> flats = {
        {"B4", 4, "B2", 2}, {"E5", 7, "E3", 5}, {"A4", 3, "A2", 1}, {"D5", 6, "D3", 4}};
    struct Row
    {
        std::string result;
        keyconv::Accidental accidental;
        std::size_t count;
    };
    // With a count of 0 the accidental is only a filler and is not compared.
    const std::vector<Row> rows = {
        {"a小调", keyconv::Accidental::Sharp, 0}, {"C大调", keyconv::Accidental::Sharp, 0},
        {"e小调", keyconv::Accidental::Sharp, 1}, {"G大调", keyconv::Accidental::Sharp, 1},
        {"b小调", keyconv::Accidental::Sharp, 2}, {"D大调", keyconv::Accidental::Sharp, 2},
        {"f小调", keyconv::Accidental::Sharp, 3}, {"c小调", keyconv::Accidental::Sharp, 4},
        {"g小调", keyconv::Accidental::Sharp, 5}, {"d小调", keyconv::Accidental::Flat, 1},
        {"F大调", keyconv::Accidental::Flat, 1},  {"B大调", keyconv::Accidental::Flat, 2},
        {"E大调", keyconv::Accidental::Flat, 3},  {"A大调", keyconv::Accidental::Flat, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.result);
        const auto signature = keyconv::keySignature(row.result);
        // These two assertions end the test on failure, which keeps the code below from
        // dereferencing an empty optional or indexing past the marks.
        ASSERT_TRUE(signature.has_value());
        ASSERT_EQ(signature->marks.size(), row.count);
        if (row.count > 0) {
            EXPECT_EQ(signature->accidental, row.accidental);
        }
        // The largest counts, 5 sharps and 4 flats, equal the table lengths; a row with more marks
        // needs a longer table.
        const auto &expected = row.accidental == keyconv::Accidental::Sharp ? sharps : flats;
        for (std::size_t i = 0; i < row.count; ++i) {
            EXPECT_EQ(signature->marks[i].treble.pitch, expected[i].treble);
            EXPECT_EQ(signature->marks[i].treble.step, expected[i].trebleStep);
            EXPECT_EQ(signature->marks[i].bass.pitch, expected[i].bass);
            EXPECT_EQ(signature->marks[i].bass.step, expected[i].bassStep);
        }
    }
}

TEST(KeySignature, NoneForAnythingButAResult)
{
    for (const std::string text : {"", "C", "C转成小调", "^_^开心", "a小调转成大调", "A小调"})
        EXPECT_FALSE(keyconv::keySignature(text).has_value()) << text;
}
