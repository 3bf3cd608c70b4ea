#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Cross-builds the Debian package for another architecture as Debian's cross
# builders do (dpkg-buildpackage -a ARCH -Pcross,nocheck, with the build's
# dependencies of that architecture from Debian's multiarch archive), in a
# throwaway minimal Debian 12 root, then runs the built program under
# qemu-user-static: its --version, its conversion and sound-phrase unit
# tests, built the same way, and a phrase played through its own sound
# player to a PulseAudio of this machine's, recorded and compared with the
# samples it renders: exactly, in the right byte order on a big-endian
# machine too. The packages land in OUTPUT_DIR (default dist/cross-ARCH).
# Usage: scripts/cross_build.sh [ARCH [OUTPUT_DIR]]
#   ARCH: any architecture Debian 12 releases (arm64, armel, armhf, i386,
#         mips64el, ppc64el, s390x); default arm64
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-arm64}
out=$(realpath -m "${2:-dist/cross-$arch}")

if [[ -z "${KEYCONV_IN_DEBIAN_ROOT:-}" ]]; then
    [[ $(id -u) -eq 0 ]] || {
        echo "cross_build: needs root (a throwaway Debian 12 root is made with debootstrap)" >&2
        exit 1
    }
    rm -rf "$out"
    mkdir -p "$out"
    exec scripts/in_debian_root.sh bookworm --throwaway --share "$out" scripts/cross_build.sh "$arch" /root/shared
fi

# Inside the root.
fail() {
    echo "cross_build: $*" >&2
    exit 1
}
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$@"; }

# What this script starts (the sound server, the recorder), stopped by pid.
started=()
stop_started() {
    local pid
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap stop_started EXIT

dpkg --add-architecture "$arch"
apt-get -o DPkg::Lock::Timeout=600 update -qq
# Debian 12's security suite no longer carries every architecture of the
# release (its long-term support carries amd64, arm64, armhf, i386 and
# ppc64el). Where it lacks ARCH, its newer libc and the like, which both
# architectures must hold at one version, have no build of ARCH to match, and
# the build's dependencies cannot be installed ("held broken packages"): the
# root then takes both from the release and its updates, as they were built
# together. (Restricting the suite to this machine's architecture does not
# help: that is all it offers already.)
for release_file in /var/lib/apt/lists/*_InRelease; do
    suite=$(sed -n 's/^Codename: //p' "$release_file")
    architectures=$(sed -n 's/^Architectures: //p' "$release_file")
    [[ -n "$suite" && " $architectures " != *" $arch "* ]] || continue
    echo "cross_build: $suite carries no $arch (only $architectures): left out of the root's sources"
    sed -i "/ $suite /d" /etc/apt/sources.list
    apt-get -o DPkg::Lock::Timeout=600 update -qq
done
apt_get install "crossbuild-essential-$arch" dpkg-dev git file qemu-user-static >/dev/null
gnu_type=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) || fail "unknown architecture $arch"
gnu_cpu=${gnu_type%%-*}
# qemu's names for the processors where they differ from the GNU ones.
case "$gnu_cpu" in
i?86) qemu_cpu=i386 ;;
powerpc64le) qemu_cpu=ppc64le ;;
*) qemu_cpu=$gnu_cpu ;;
esac
qemu=qemu-$qemu_cpu-static
command -v "$qemu" >/dev/null || fail "qemu-user-static has no $qemu for $arch"
echo "cross_build: building for $arch ($gnu_type)"
start=$SECONDS
scripts/package.sh --cross "$arch" "$out" >"$out/build.log" 2>&1 || {
    tail -n 60 "$out/build.log"
    echo "cross_build: the $arch package does not build" >&2
    exit 1
}
echo "cross_build: built in $((SECONDS - start)) s: $(cd "$out" && ls ./*.deb)"

deb=$(ls "$out"/key-converter_*_"$arch".deb)
[[ "$(dpkg-deb -f "$deb" Architecture)" == "$arch" ]] || {
    echo "cross_build: $deb is not for $arch" >&2
    exit 1
}
unpacked=$(mktemp -d)
dpkg-deb -x "$deb" "$unpacked"
echo "cross_build: the program is $(file -b "$unpacked/usr/bin/key-converter")"
# Qt's libraries of that architecture came with the build's dependencies; the
# loader finds them where multiarch puts them.
version=$(QT_QPA_PLATFORM=offscreen "$qemu" "$unpacked/usr/bin/key-converter" --version)
expected="key-converter $(dpkg-parsechangelog -S Version)"
[[ "$version" == "$expected" ]] || {
    echo "cross_build: under qemu, --version says '$version', not '$expected'" >&2
    exit 1
}
echo "ok - the $arch program answers under $qemu: $version"

# The conversion and sound-phrase unit tests, cross-built as the package's
# build configures CMake, run under qemu too: the arithmetic of the keys and
# of the sound on that architecture.
apt_get build-dep -a"$arch" -Pcross ./ >/dev/null
tests=/root/build-tests-$arch
cmake -S . -B "$tests" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DCMAKE_SYSTEM_NAME=Linux -DCMAKE_SYSTEM_PROCESSOR="$gnu_cpu" \
    -DCMAKE_C_COMPILER="$gnu_type-gcc" -DCMAKE_CXX_COMPILER="$gnu_type-g++" \
    -DPKG_CONFIG_EXECUTABLE="/usr/bin/$gnu_type-pkg-config" >"$out/tests-configure.log" 2>&1 || {
    tail -n 30 "$out/tests-configure.log"
    echo "cross_build: the $arch unit tests do not configure" >&2
    exit 1
}
cmake --build "$tests" -j"$(nproc)" --target button_handler_test phrase_test render_phrase play_phrase >"$out/tests-build.log" 2>&1 || {
    tail -n 30 "$out/tests-build.log"
    echo "cross_build: the $arch unit tests do not build" >&2
    exit 1
}
for test in conversion/button_handler_test sound/phrase_test; do
    start=$SECONDS
    "$qemu" "$tests/tests/$test" --gtest_brief=1 >"$out/$(basename "$test").log" 2>&1 || {
        tail -n 30 "$out/$(basename "$test").log"
        echo "cross_build: $test fails on $arch" >&2
        exit 1
    }
    echo "ok - $(basename "$test") passes on $arch under qemu ($(grep -oE '[0-9]+ tests?' "$out/$(basename "$test").log" | tail -n 1), $((SECONDS - start)) s)"
done

# The phrase of a result played through the program's own player, under qemu,
# to a PulseAudio of this machine's playing into a null sink whose monitor
# parec records: sample for sample what render_phrase (under qemu too) gives.
# The stream's declared sample format must be the samples' own: declared
# little-endian on a big-endian machine, every sample reaches the server
# byte-swapped, full-scale noise. Neither side uses shared memory, which a
# process under qemu cannot share with one outside it.
apt_get install pulseaudio pulseaudio-utils python3 >/dev/null
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR HOME=$XDG_RUNTIME_DIR
printf 'autospawn = no\nenable-shm = no\nenable-memfd = no\n' >"$XDG_RUNTIME_DIR/client.conf"
export PULSE_CLIENTCONFIG=$XDG_RUNTIME_DIR/client.conf
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --disable-shm=yes \
    --load=module-native-protocol-unix "--load=module-null-sink sink_name=keyconv rate=48000 channels=1" \
    >"$out/pulseaudio.log" 2>&1 &
started+=("$!")
# Whether COMMAND succeeds within 30 s, tried every 100 ms.
within_30s() {
    local deadline=$((SECONDS + 30))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
within_30s pactl info || fail "PulseAudio did not start: $(tail -n 5 "$out/pulseaudio.log")"
"$qemu" "$tests/tests/sound/render_phrase" a小调 >"$out/phrase.raw" || fail "render_phrase failed on $arch"
# A busy machine's server may put a few milliseconds of silence in, which no
# program can help: then, and only then, the phrase is listened to again, up
# to three times in all. Byte-swapped, or unheard, it fails at once.
for try in 1 2 3; do
    parec -d keyconv.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=10 --raw \
        >"$out/heard.raw" 2>"$out/parec.log" &
    recorder=$!
    started+=("$recorder")
    # (The sink wakes with its first client: until the recording runs, a
    # play would be heard in part.)
    recording() { [[ -s "$out/heard.raw" ]]; }
    within_30s recording || fail "parec recorded nothing: $(cat "$out/parec.log")"
    start=$SECONDS
    "$qemu" "$tests/tests/sound/play_phrase" a小调 2>"$out/play_phrase.log" ||
        fail "the $arch player did not play the phrase under qemu: $(cat "$out/play_phrase.log")"
    played_in=$((SECONDS - start))
    sleep 0.5
    kill "$recorder"
    wait "$recorder" 2>/dev/null || true
    status=0
    heard=$(python3 tests/sound/heard_exactly.py "$out/heard.raw" "$out/phrase.raw") || status=$?
    case $status in
    0) break ;;
    3) echo "- listening $try: $heard" ;;
    *) fail "the phrase played by the $arch player under qemu: $heard (the recording: heard.raw in the output folder)" ;;
    esac
done
((status == 0)) || fail "in none of three listenings was the $arch player's phrase heard exactly: $heard"
echo "ok - the $arch player plays the phrase under qemu in $played_in s: ${heard#ok - }"
