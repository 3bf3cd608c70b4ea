// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Plays samples through the desktop's sound server, off the caller's thread.

#pragma once

#include "phrase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace keyconv::sound {

// How a play ended.
enum class Outcome : std::uint8_t {
    Started, // the server has taken the first of it
    Played,
    NoLibrary,  // PulseAudio's client library is not installed
    NoServer,   // no sound server answers
    NoDevice,   // the server has nowhere to play
    ServerLost, // the server went away while playing
    Failed,     // anything else the server said
};

// Plays through PulseAudio's protocol, which PipeWire serves too. The first
// play loads the client library and starts the one thread that talks to the
// server, so that a program that never plays pays nothing for it, and a server
// that is slow to answer, or stopped, never holds up the caller.
class SoundPlayer
{
public:
    // Told when each play starts and how it ended, with the number play()
    // gave it, on the player's thread; never after the player is gone. A
    // play that a newer one replaced is not told of.
    using Listener = std::function<void(unsigned play, Outcome)>;

    explicit SoundPlayer(Listener listener);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Plays the tones; whatever still plays stops and this starts from its
    // beginning. Returns the play's number, counted from 1.
    unsigned play(std::vector<Tone> tones);

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

} // namespace keyconv::sound
