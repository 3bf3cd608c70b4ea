// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The two keys heard for each result, written out as a musician reads them.

#include "key_names.h"
#include "key_triads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard
{
    std::string result;
    std::string from;
    std::vector<std::string> fromTriad;
    std::string to;
    std::vector<std::string> toTriad;
};

std::vector<std::string> names(const keyconv::SoundingKey &key)
{
    std::vector<std::string> spelled;
    for (const keyconv::Pitch &pitch : key.triad)
        spelled.push_back(pitch.name);
    return spelled;
}

} // namespace

// The major key's tonic in the octave C4 to B4, the relative minor's a minor
// third below it; each triad spelled in its own key.
TEST(KeysToHear, EachResultPlaysTheKeyItCameFromThenItsOwn)
{
    const std::vector<Heard> expected = {
        {"a小调", "C大调", {"C4", "E4", "G4"}, "a小调", {"A3", "C4", "E4"}},
        {"b小调", "D大调", {"D4", "F♯4", "A4"}, "b小调", {"B3", "D4", "F♯4"}},
        {"c小调", "E大调", {"E4", "G♯4", "B4"}, "升c小调", {"C♯4", "E4", "G♯4"}},
        {"d小调", "F大调", {"F4", "A4", "C5"}, "d小调", {"D4", "F4", "A4"}},
        {"e小调", "G大调", {"G4", "B4", "D5"}, "e小调", {"E4", "G4", "B4"}},
        {"f小调", "A大调", {"A4", "C♯5", "E5"}, "升f小调", {"F♯4", "A4", "C♯5"}},
        {"g小调", "B大调", {"B4", "D♯5", "F♯5"}, "升g小调", {"G♯4", "B4", "D♯5"}},
        {"E大调", "c小调", {"C4", "E♭4", "G4"}, "降E大调", {"E♭4", "G4", "B♭4"}},
        {"F大调", "d小调", {"D4", "F4", "A4"}, "F大调", {"F4", "A4", "C5"}},
        {"G大调", "e小调", {"E4", "G4", "B4"}, "G大调", {"G4", "B4", "D5"}},
        {"A大调", "f小调", {"F4", "A♭4", "C5"}, "降A大调", {"A♭4", "C5", "E♭5"}},
        {"B大调", "g小调", {"G4", "B♭4", "D5"}, "降B大调", {"B♭4", "D5", "F5"}},
        {"C大调", "a小调", {"A3", "C4", "E4"}, "C大调", {"C4", "E4", "G4"}},
        {"D大调", "b小调", {"B3", "D4", "F♯4"}, "D大调", {"D4", "F♯4", "A4"}},
    };
    for (const Heard &row : expected) {
        const std::optional<keyconv::KeyPair> keys = keyconv::keysToHear(row.result);
        ASSERT_TRUE(keys.has_value()) << row.result;
        EXPECT_EQ(keys->from.name, row.from) << row.result;
        EXPECT_EQ(names(keys->from), row.fromTriad) << row.result;
        EXPECT_EQ(keys->to.name, row.to) << row.result;
        EXPECT_EQ(names(keys->to), row.toTriad) << row.result;
        // The key heard second is the one the tooltip spells.
        EXPECT_EQ(keyconv::fullKeyName(row.result).rfind(row.to, 0), 0u) << row.result;
    }
}

// The numbers behind the names: a major triad is 4 and 7 semitones over its
// root, a minor one 3 and 7, and the minor tonic lies 3 below the major.
TEST(KeysToHear, PitchesAreTheNamedNotes)
{
    const keyconv::KeyPair cToA = *keyconv::keysToHear("a小调");
    EXPECT_EQ(cToA.from.triad[0].midi, 60);
    EXPECT_EQ(cToA.from.triad[1].midi, 64);
    EXPECT_EQ(cToA.from.triad[2].midi, 67);
    EXPECT_EQ(cToA.to.triad[0].midi, 57);
    EXPECT_EQ(cToA.to.triad[1].midi, 60);
    EXPECT_EQ(cToA.to.triad[2].midi, 64);
    const keyconv::KeyPair cToEFlat = *keyconv::keysToHear("E大调");
    EXPECT_EQ(cToEFlat.from.triad[1].midi, 63); // E flat 4
    EXPECT_EQ(cToEFlat.to.triad[2].midi, 70);   // B flat 4
}

TEST(KeysToHear, NothingForAnythingButAResult)
{
    for (const std::string text :
         {"", "C", "C转成小调", "转成大调", "^_^开心", "a小调转成大调", "A小调"})
        EXPECT_FALSE(keyconv::keysToHear(text).has_value()) << text;
}

TEST(Frequency, EqualTemperamentFromA440)
{
    EXPECT_DOUBLE_EQ(keyconv::frequency(69), 440.0);
    EXPECT_DOUBLE_EQ(keyconv::frequency(57), 220.0);
    EXPECT_NEAR(keyconv::frequency(60), 261.6256, 1e-4);
    EXPECT_NEAR(keyconv::frequency(70), 466.1638, 1e-4);
}
