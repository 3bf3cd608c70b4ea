// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The output on a web page: not there yet, so a play says it has no output.

#include "player_shared.h"

namespace keyconv::sound {

void runOutput(const std::shared_ptr<SoundPlayer::Shared> &shared)
{
    unsigned play = 0;
    {
        const std::scoped_lock lock(shared->mutex);
        play = shared->generation;
        shared->job.reset();
    }
    report(*shared, play, Outcome::NoLibrary);
}

} // namespace keyconv::sound
