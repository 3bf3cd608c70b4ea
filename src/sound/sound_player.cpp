// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The caller's side of the player: plays and stops handed to its thread.

#include "sound_player.h"

#include "player_shared.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>

namespace keyconv::sound {

// Hands plays and stops from the caller's thread to one output thread, and holds the helpers that
// thread uses to render, fade and report. The two sides share one mutex-guarded state: play() and
// stop() leave a request there and wake the thread, which takes the request and answers through
// report(). Only the newest request counts, as each overwrites the one before. The first play
// starts the thread; the destructor asks it to quit and waits for a limited time.
const char *describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoLibrary:
        return "the sound client library cannot be loaded";
    case Outcome::NoServer:
        return "no sound server is running";
    case Outcome::NoAnswer:
        return "the sound server did not respond";
    case Outcome::NoDevice:
        return "the sound server has no output device";
    case Outcome::ServerLost:
        return "the sound server went away while playing";
    case Outcome::Failed:
        return "the sound server failed";
    case Outcome::Started:
    case Outcome::Played:
        break;
    }
    return "";
}

const std::vector<std::int16_t> &RenderedPhrase::of(const std::vector<Tone> &asked)
{
    // Tones are compared field by field, so asking for the same phrase again reuses its samples.
    // The reference returned holds until a call with other tones renders over it.
    const bool same =
        asked.size() == tones.size() &&
        std::equal(asked.begin(), asked.end(), tones.begin(), [](const Tone &a, const Tone &b) {
            return a.frequencies == b.frequencies && a.seconds == b.seconds;
        });
    if (!same || samples.empty()) {
        tones = asked;
        samples = render(tones);
    }
    return samples;
}

void report(SoundPlayer::Shared &shared, unsigned play, Outcome outcome)
{
    if (outcome != Outcome::Started && outcome != Outcome::Played)
        std::fprintf(stderr, "key-converter: no sound: %s\n", describe(outcome));
    // The mutex is taken here, so a caller must not hold it already.
    const std::scoped_lock lock(shared.mutex);
    shared.tell(play, outcome);
}

void fadeUnder(std::vector<std::int16_t> &next, const std::function<double(std::size_t)> &held)
{
    // A shorter sound is padded with silence, since the loop writes the full fade length.
    next.resize(std::max(next.size(), fadeSamples), 0);
    for (std::size_t i = 0; i < fadeSamples; ++i) {
        // Half a cosine wave: the gain is 1 at the first sample, 0.5 halfway and almost 0 at the
        // last.
        const double gain = 0.5 + 0.5 * std::cos(3.14159265358979323846 * static_cast<double>(i) /
                                                 static_cast<double>(fadeSamples));
        // Summed in a wider type, then limited: 30000 + 10000 becomes 32767 instead of wrapping
        // round.
        const long faded = std::lround(held(i) * gain) + next[i];
        next[i] = static_cast<std::int16_t>(std::clamp<long>(faded, -32768, 32767));
    }
}

SoundPlayer::SoundPlayer(Listener listener)
    : shared(std::make_shared<Shared>())
{
    shared->listener = std::move(listener);
}

SoundPlayer::~SoundPlayer()
{
    std::unique_lock lock(shared->mutex);
    shared->listener = nullptr;
    shared->quitting = true;
    if (shared->interrupt)
        shared->interrupt();
    shared->changed.notify_all();
    // A thread waiting on a stopped server cannot be joined: it is left to
    // end with the process, holding what it shares.
    shared->changed.wait_for(lock, std::chrono::milliseconds(500),
                             [this] { return !shared->threadStarted || shared->threadEnded; });
}

unsigned SoundPlayer::play(std::vector<Tone> tones)
{
    const std::scoped_lock lock(shared->mutex);
    ++shared->generation;
    shared->job = PlayRequest{shared->generation, std::move(tones), Clock::now()};
    shared->stopAsked = false;
    if (!shared->threadStarted) {
        shared->threadStarted = true;
        // The thread holds its own reference to the shared state, which therefore outlives the
        // player if need be.
        std::thread([shared = shared] { runOutput(shared); }).detach();
    }
    if (shared->interrupt)
        shared->interrupt();
    shared->changed.notify_all();
    return shared->generation;
}

void SoundPlayer::stop()
{
    const std::scoped_lock lock(shared->mutex);
    if (!shared->threadStarted)
        return;
    // A stop uses up a number too: after play 1, a stop moves to 2 and the next play is 3.
    ++shared->generation;
    shared->job.reset();
    shared->stopAsked = true;
    if (shared->interrupt)
        shared->interrupt();
    shared->changed.notify_all();
}

} // namespace keyconv::sound
