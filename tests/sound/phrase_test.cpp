// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The phrase a pair of keys is heard as, and its samples.

#include "phrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

using keyconv::sound::Tone;

TEST(TwoKeysPhrase, EachKeyRisesNoteByNoteThenSoundsTogether)
{
    const std::array<double, 3> first{261.6, 329.6, 392.0};
    const std::array<double, 3> second{220.0, 261.6, 329.6};
    const std::vector<Tone> tones = keyconv::sound::twoKeysPhrase(first, second);
    std::vector<std::vector<double>> sounds;
    double total = 0;
    for (const Tone &tone : tones) {
        total += tone.seconds;
        if (!tone.frequencies.empty())
            sounds.push_back(tone.frequencies);
    }
    const std::vector<std::vector<double>> expected = {
        {261.6}, {329.6}, {392.0}, {261.6, 329.6, 392.0},
        {220.0}, {261.6}, {329.6}, {220.0, 261.6, 329.6},
    };
    EXPECT_EQ(sounds, expected);
    EXPECT_NEAR(total, 3.0, 0.25); // about three seconds in all
}

// Rendered, every sound starts and ends in silence and moves smoothly: no
// step anywhere that a listener hears as a click.
TEST(Render, SoundsHaveTheirLengthsAndNoClicks)
{
    const std::vector<Tone> tones = {
        {{440.0}, 0.22}, {{}, 0.05}, {{261.6, 329.6, 392.0}, 0.6}, {{698.5}, 0.22}};
    const std::vector<std::int16_t> samples = keyconv::sound::render(tones);
    ASSERT_EQ(samples.size(), std::size_t(48000 * (0.22 + 0.05 + 0.6 + 0.22) + 0.5));

    // The largest second difference a tone at full level may have: a sine of
    // the highest frequency here, at the loudest level the renderer uses.
    const double step = 2 * 3.14159265358979 * 698.5 / 48000;
    const double smooth = 0.35 * 32767 * step * step;
    double worst = 0;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i)
        worst = std::max(worst, std::abs(samples[i - 1] - 2.0 * samples[i] + samples[i + 1]));
    EXPECT_LT(worst, 2 * smooth) << "a step in the signal: " << worst;

    // Silence at each sound's edges and in the rest; sound in the middle.
    std::size_t at = 0;
    for (const Tone &tone : tones) {
        const auto length = static_cast<std::size_t>(std::lround(tone.seconds * 48000));
        EXPECT_LE(std::abs(samples[at]), 40) << "start of a sound at " << at;
        EXPECT_LE(std::abs(samples[at + length - 1]), 40) << "end of a sound at " << at;
        const auto middle = samples.begin() + static_cast<long>(at + length / 2);
        const int loudest = std::abs(*std::max_element(
            middle - 400, middle + 400, [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
        if (tone.frequencies.empty())
            EXPECT_EQ(loudest, 0);
        else
            EXPECT_GT(loudest, 0.3 * 32767 / std::sqrt(tone.frequencies.size()));
        at += length;
    }
}
