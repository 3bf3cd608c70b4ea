#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Sound benchmark: key press to first sound, and P again to the new phrase,
# on PulseAudio and PipeWire (each on a private runtime directory, into a null
# sink recorded with parec, as the sound test does), against a stock client
# (pacat) playing the same samples on the same server in the same run, timed
# from its launch. All are measured in the same recording's timeline, so the
# recorder's own lag is in every figure alike. Prints medians with min–max.
# Reports; passes or fails nothing.
# Usage: bench/sound.sh [ROUNDS]   (default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}

scripts/setup.sh --tests >/dev/null
cmake -S . -B build-bench-sound -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build-bench-sound -j"$(nproc)" --target key-converter render_phrase x_close_window >/dev/null
KEY_CONVERTER=build-bench-sound/src/desktop/key-converter
APP_ID=org.keyconverter.KeyConverter
X_CLOSE_WINDOW=build-bench-sound/tests/common/x_close_window
source tests/common/e2e/x_session.sh
source tests/common/e2e/sound_session.sh
analyze=tests/sound/e2e/analyze_sound.py
sounds=(261.626:0.22 329.628:0.22 391.995:0.22 261.626+329.628+391.995:0.6
    220.000:0.22 261.626:0.22 329.628:0.22 220.000+261.626+329.628:0.6)

recorded_at() { echo $(($(stat -c %s "$XDG_RUNTIME_DIR/heard.raw") / 2)); }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.0f ms (%.0f–%.0f, n=%d)", v[int((NR + 1) / 2)] * 1000, v[1] * 1000, v[NR] * 1000, NR; else printf "none" }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for server in pulseaudio pipewire; do
    start_xvfb
    start_sound_server "$server"
    phrase=$XDG_RUNTIME_DIR/phrase.raw
    build-bench-sound/tests/sound/render_phrase a小调 >"$phrase"
    # What the stock client plays: the program's samples after the same 30 ms
    # of silence the program starts a stream with.
    padded=$XDG_RUNTIME_DIR/padded.raw
    { head -c 2880 /dev/zero; cat "$phrase"; } >"$padded"
    start_app
    xdotool windowfocus --sync "$WINDOW" key --delay 100 c Down Return
    first=() again=() stock=()
    for ((round = 0; round < rounds; round++)); do
        start_recording "$XDG_RUNTIME_DIR/heard.raw"
        xdotool windowfocus --sync "$WINDOW"
        one=$(recorded_at)
        xdotool key p
        sleep 1
        two=$(recorded_at)
        xdotool key p
        sleep 4
        three=$(recorded_at)
        pacat --raw --format=s16le --rate=48000 --channels=1 "$padded"
        sleep 0.5
        stop_recording
        out=$(/usr/bin/python3 "$analyze" "$XDG_RUNTIME_DIR/heard.raw" "$phrase" again "$one" "$two" 1000 "${sounds[@]}" || true)
        first+=("$(grep -oP 'FIRST_SOUND_DELAY=\K.*' <<<"$out" || true)")
        again+=("$(grep -oP "new play's first sound \K[0-9.]+" <<<"$out" || true)")
        out=$(/usr/bin/python3 "$analyze" "$XDG_RUNTIME_DIR/heard.raw" "$phrase" once "$three" -1 0 "${sounds[@]}" || true)
        stock+=("$(grep -oP 'FIRST_SOUND_DELAY=\K.*' <<<"$out" || true)")
    done
    close_app
    stop_sound_server
    cleanup
    STARTED_PIDS=()
    echo "$server: P to first sound $(printf '%s\n' "${first[@]}" | grep . | median)"
    echo "$server: pacat launch to first sound $(printf '%s\n' "${stock[@]}" | grep . | median)"
    echo "$server: P again to the new phrase $(printf '%s\n' "${again[@]}" | grep . | median)"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
