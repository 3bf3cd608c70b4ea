// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The tonic triads of the two keys behind each result.

#include "key_triads.h"

#include <algorithm>
#include <cmath>

namespace keyconv {
namespace {

// A spelled tonic: its letter and its sharp (+1) or flat (-1).
struct Tonic
{
    char letter = 'C';
    int accidental = 0;
};

struct ResultKeys
{
    std::string_view result;
    Tonic major{};
    Tonic minor{};
    bool startedMajor = true; // 转成小调 starts from the major key, 转成大调 from the minor
};

// Each result comes from exactly one request: "c小调" from E major, so its key
// is C sharp minor; "E大调" from C minor, so its key is E flat major.
constexpr std::array<ResultKeys, 14> resultKeys = {{
    {"a小调", {'C', 0}, {'A', 0}, true},
    {"b小调", {'D', 0}, {'B', 0}, true},
    {"c小调", {'E', 0}, {'C', 1}, true},
    {"d小调", {'F', 0}, {'D', 0}, true},
    {"e小调", {'G', 0}, {'E', 0}, true},
    {"f小调", {'A', 0}, {'F', 1}, true},
    {"g小调", {'B', 0}, {'G', 1}, true},
    {"E大调", {'E', -1}, {'C', 0}, false},
    {"F大调", {'F', 0}, {'D', 0}, false},
    {"G大调", {'G', 0}, {'E', 0}, false},
    {"A大调", {'A', -1}, {'F', 0}, false},
    {"B大调", {'B', -1}, {'G', 0}, false},
    {"C大调", {'C', 0}, {'A', 0}, false},
    {"D大调", {'D', 0}, {'B', 0}, false},
}};

constexpr std::string_view letters = "CDEFGAB";
constexpr std::array<int, 7> naturalSemitones = {0, 2, 4, 5, 7, 9, 11};

int letterIndex(char letter)
{
    return static_cast<int>(letters.find(letter));
}

// The note `steps` letters above `letter` that lies `semitones` above `midi`,
// spelled with the sharp or flat that makes it so.
Pitch spellAbove(char letter, int midi, int steps, int semitones)
{
    const int index = letterIndex(letter) + steps;
    const char name = letters[static_cast<std::size_t>(index % 7)];
    const int target = midi + semitones;
    // The octave is the letter's: B sharp 3 and C flat 4 would differ here, but
    // no triad of these keys uses either.
    const int natural = naturalSemitones[static_cast<std::size_t>(index % 7)];
    int octave = (target - natural) / 12 - 1;
    int accidental = target - (natural + 12 * (octave + 1));
    if (accidental > 6) {
        accidental -= 12;
        ++octave;
    }
    std::string spelled(1, name);
    if (accidental > 0)
        spelled += "♯";
    else if (accidental < 0)
        spelled += "♭";
    return {spelled + std::to_string(octave), target};
}

SoundingKey soundingKey(Tonic tonic, int tonicMidi, bool major)
{
    const Pitch root = spellAbove(tonic.letter, tonicMidi, 0, 0);
    const Pitch third = spellAbove(tonic.letter, tonicMidi, 2, major ? 4 : 3);
    const Pitch fifth = spellAbove(tonic.letter, tonicMidi, 4, 7);
    std::string name = major ? std::string(1, tonic.letter) + "大调"
                             : std::string(1, static_cast<char>(tonic.letter - 'A' + 'a')) + "小调";
    if (tonic.accidental > 0)
        name = "升" + name;
    else if (tonic.accidental < 0)
        name = "降" + name;
    return {name, {root, third, fifth}};
}

} // namespace

std::optional<KeyPair> keysToHear(std::string_view displayText)
{
    const auto row =
        std::find_if(resultKeys.begin(), resultKeys.end(),
                     [displayText](const ResultKeys &k) { return k.result == displayText; });
    if (row == resultKeys.end())
        return std::nullopt;
    // The major tonic in the octave from C4 (60); the minor a minor third below.
    const int majorMidi =
        60 + naturalSemitones[static_cast<std::size_t>(letterIndex(row->major.letter))] +
        row->major.accidental;
    const SoundingKey major = soundingKey(row->major, majorMidi, true);
    const SoundingKey minor = soundingKey(row->minor, majorMidi - 3, false);
    return row->startedMajor ? KeyPair{major, minor} : KeyPair{minor, major};
}

double frequency(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

} // namespace keyconv
