// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// What every platform's output shares: the samples of a play, how a play
// fades out, and what a failure says.

#pragma once

#include "sound_player.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace keyconv::sound {

using Clock = std::chrono::steady_clock;

// How long an output may take to start a play, or may stall in the middle
// of one, before the play is dropped: later, it would no longer belong to the
// key the user pressed.
constexpr auto answerWithin = std::chrono::seconds(1);
// A replaced or stopped play fades out over this long, instead of stopping
// mid-wave, which would click; a new play begins under the fade.
constexpr std::size_t fadeSamples = sampleRate * 15 / 1000;
// A moment of silence before a play on a newly opened output, which servers
// may swallow as the stream starts, and after every play, so that its end is
// heard whole.
constexpr std::size_t leadInSamples = sampleRate * 30 / 1000;
constexpr std::size_t tailSamples = sampleRate * 50 / 1000;

// The samples of the newest phrase rendered: P again on the same result
// starts without rendering anything.
class RenderedPhrase
{
public:
    const std::vector<std::int16_t> &of(const std::vector<Tone> &asked);

private:
    std::vector<Tone> tones;
    std::vector<std::int16_t> samples;
};

// What a failed play says on standard error, in English whatever the
// desktop's language.
const char *describe(Outcome outcome);

// Lays the old sound, `held(i)` for its i-th sample from here on, fading out
// over fadeSamples under the beginning of `next`.
void fadeUnder(std::vector<std::int16_t> &next, const std::function<double(std::size_t)> &held);

} // namespace keyconv::sound
