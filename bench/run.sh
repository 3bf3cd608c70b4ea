#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Start-up benchmark: key-converter against the toolkit floor (the least Qt
# Widgets program with one button) and the platform floor (raw Xlib), launched
# in turn on a private Xvfb and timed from outside.
# Usage: bench/run.sh [--a11y-bus] [ROUNDS]   (default 21)
#   --a11y-bus  the session also runs the AT-SPI accessibility bus with no
#               screen reader on, as GNOME and KDE sessions do
set -euo pipefail
cd "$(dirname "$0")/.."
a11y_bus=false
if [[ "${1:-}" == --a11y-bus ]]; then
    a11y_bus=true
    shift
fi
rounds=${1:-21}

scripts/setup.sh --bench >/dev/null
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKEYCONV_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target key-converter toolkit_floor field_floor platform_floor launch_probe >/dev/null

source tests/common/e2e/x_session.sh
start_xvfb
xdotool mousemove 1000 700 # keep the pointer off the windows
# start_xvfb gives it a private session bus too, as a desktop session has.
if $a11y_bus; then
    source tests/common/e2e/a11y_session.sh
    start_a11y_bus
    screen_reader off # running, but no screen reader has turned it on
fi

out=bench/out
mkdir -p "$out"
probe=build-bench/bench/launch_probe
declare -A program=(
    [key-converter]=build-bench/src/desktop/key-converter
    [toolkit-floor]=build-bench/bench/toolkit_floor
    [floor+field]=build-bench/bench/field_floor
    [platform-floor]=build-bench/bench/platform_floor
)
names=(key-converter toolkit-floor floor+field platform-floor)

# The picture of each program's complete first paint, taken once it has settled.
for name in "${names[@]}"; do
    "$probe" --capture "$out/$name.picture" -- "${program[$name]}"
    : >"$out/$name.runs"
done

# Two warm-up rounds, then the measured ones, interleaved and rotated so that
# no program always runs first. floor+field is the toolkit floor with a
# read-only QLineEdit, to show what the display field alone costs.
for round in $(seq -2 "$rounds"); do
    for i in "${!names[@]}"; do
        name=${names[$(((round + 4 + i) % ${#names[@]}))]}
        line=$("$probe" --reference "$out/$name.picture" -- "${program[$name]}")
        ((round > 0)) && echo "$line" >>"$out/$name.runs"
    done
done

# "median min max" of one column of a program's runs.
summary() {
    sort -n -k"$2" "$out/$1.runs" | awk -v c="$2" '{v[NR]=$c} END {
        print ((NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2), v[1], v[NR] }'
}
median() {
    summary "$1" "$2" | cut -d' ' -f1
}
stat() {
    summary "$1" "$2" | awk '{ printf "%.1f (%.1f-%.1f)", $1, $2, $3 }'
}

echo "$rounds interleaved rounds on $(nproc) cores, $(uname -m), Xvfb$($a11y_bus && echo ", accessibility bus"); medians (min-max)"
printf '%-15s %-24s %-24s %-24s %-24s\n' program "map ms" "first paint ms" "RSS KiB" "PSS KiB"
for name in "${names[@]}"; do
    printf '%-15s %-24s %-24s %-24s %-24s\n' "$name" "$(stat "$name" 1)" "$(stat "$name" 2)" \
        "$(stat "$name" 3)" "$(stat "$name" 4)"
done
awk -v am="$(median key-converter 1)" -v fm="$(median toolkit-floor 1)" \
    -v ap="$(median key-converter 2)" -v fp="$(median toolkit-floor 2)" \
    -v ar="$(median key-converter 3)" -v fr="$(median toolkit-floor 3)" \
    'BEGIN { printf "key-converter/toolkit-floor: map %.3f, paint %.3f, RSS %.3f\n", am/fm, ap/fp, ar/fr }'
