// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The phrase the program plays for a conversion result on show, as the
// window asks the player for it: the two keys' triads, one after the other.

#pragma once

#include "key_triads.h"
#include "phrase.h"

#include <optional>
#include <string_view>
#include <vector>

namespace keyconv::sound {

inline std::optional<std::vector<Tone>> phraseOfResult(std::string_view result)
{
    const auto keys = keysToHear(result);
    if (!keys)
        return std::nullopt;
    const auto triad = [](const SoundingKey &key) {
        return std::array<double, 3>{frequency(key.triad[0].midi), frequency(key.triad[1].midi),
                                     frequency(key.triad[2].midi)};
    };
    return twoKeysPhrase(triad(keys->from), triad(keys->to));
}

} // namespace keyconv::sound
