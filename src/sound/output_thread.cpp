// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The player of the outputs that have a thread of their own: plays and stops
// handed to the thread, which the first play starts.

#include "output_thread.h"

#include <cstdio>
#include <thread>
#include <utility>

namespace keyconv::sound {

void report(SoundPlayer::Shared &shared, unsigned play, Outcome outcome)
{
    if (outcome != Outcome::Started && outcome != Outcome::Played)
        std::fprintf(stderr, "key-converter: no sound: %s\n", describe(outcome));
    const std::scoped_lock lock(shared.mutex);
    shared.tell(play, outcome);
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
    ++shared->generation;
    shared->job.reset();
    shared->stopAsked = true;
    if (shared->interrupt)
        shared->interrupt();
    shared->changed.notify_all();
}

} // namespace keyconv::sound
