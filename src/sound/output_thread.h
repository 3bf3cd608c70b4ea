// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// What the player and its output's thread share, for the outputs that talk to
// the sound server on a thread of their own (PulseAudio's, Windows' waveOut):
// the player hands plays and stops over, and the thread tells how they went.

#pragma once

#include "player_shared.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace keyconv::sound {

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

// Tells the listener how a play went (a failure also on standard error, one
// line); takes the shared mutex.
void report(SoundPlayer::Shared &shared, unsigned play, Outcome outcome);

// The output's thread, one file per platform; started by the first play.
void runOutput(const std::shared_ptr<SoundPlayer::Shared> &shared);

} // namespace keyconv::sound
