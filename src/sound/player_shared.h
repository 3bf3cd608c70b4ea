// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// What the player and its output thread share, for each platform's output.

#pragma once

#include "sound_player.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>

namespace keyconv::sound {

using Clock = std::chrono::steady_clock;

// A play the caller asked for and the thread has not begun.
struct PlayRequest
{
    unsigned play = 0;
    std::vector<Tone> tones;
    Clock::time_point askedAt;
};

// The thread keeps this alive for as long as it runs, which may be past the
// player's end when a stopped server holds it.
struct SoundPlayer::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    Listener listener;               // emptied when the player goes
    std::optional<PlayRequest> job;  // the newest play not yet begun
    bool stopAsked = false;          // fade out what plays
    unsigned generation = 0;         // counts plays and stops asked for
    std::function<void()> interrupt; // wakes the thread where it waits on the output
    bool threadStarted = false;
    bool threadEnded = false;
    bool quitting = false;

    // Called with the mutex held: the listener hears of the newest play only.
    void tell(unsigned playNumber, Outcome outcome) const
    {
        if (listener && playNumber == generation)
            listener(playNumber, outcome);
    }
};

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

// Tells the listener how a play went (a failure also on standard error, one
// line); takes the shared mutex.
void report(SoundPlayer::Shared &shared, unsigned play, Outcome outcome);

// Lays the old sound, `held(i)` for its i-th sample from here on, fading out
// over fadeSamples under the beginning of `next`.
void fadeUnder(std::vector<std::int16_t> &next, const std::function<double(std::size_t)> &held);

// The output's thread, one file per platform.
void runOutput(const std::shared_ptr<SoundPlayer::Shared> &shared);

} // namespace keyconv::sound
