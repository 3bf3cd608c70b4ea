#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds the Debian source and binary packages as Debian builds them, in a
# throwaway minimal root of this machine's release where only the
# Build-Depends are installed (scripts/package.sh), twice; runs autopkgtest on
# the installed package there; then checks what a Debian reviewer checks:
# lintian on source and binary, the files, dependencies and hardening, and
# that the two builds are the same to the byte.
# Usage: debian_package_test.sh SOURCE_DIR BUILD_DIR APP_ID
#   BUILD_DIR  a build of the same sources, whose objects show the compiler's
#              control-flow protection
set -euo pipefail
source_dir=$1
build=$2
app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

[[ $(id -u) -eq 0 ]] || fail "building in a minimal root needs root (debootstrap, chroot): run the tests as root"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# Built and tested in the root by package_in_root.sh, at low priority: the
# tests beside it measure time and sound.
nice -n 10 ionice -c 3 "$source_dir/scripts/in_debian_root.sh" "$release" --throwaway --share "$work" \
    tests/packaging/package_in_root.sh /root/shared || fail "building or testing in the minimal root"

first="$work/first"
deb=$(ls "$first"/key-converter_*_*.deb)
# (Newer autopkgtest prints its summary twice.)
summary=$(grep -E '^[a-z-]+ +(PASS|FAIL|SKIP|FLAKY)' "$work/autopkgtest.log" | awk '!seen[$0]++' || true)
for test in command-line window metadata; do
    grep -qE "^$test +PASS" <<<"$summary" || fail "autopkgtest $test: $summary"
done
echo "ok - autopkgtest on the installed package:"
sed 's/^/    /' <<<"$summary"

for built in "$first"/*.deb "$first"/*.dsc "$first"/*.tar.*; do
    cmp -s "$built" "$work/second/$(basename "$built")" || fail "two builds differ: $(basename "$built")"
done
echo "ok - two builds give the same source and binary packages"

# What a Debian reviewer runs: lintian, pedantic, with the informational and
# experimental tags shown, on the .changes (source and binaries); no error
# and no warning.
lintian_tags=$(lintian --pedantic -I -E "$first"/key-converter_*.changes 2>&1 | grep -v 'running with root privileges' || true)
if grep -qE '^(E|W): ' <<<"$lintian_tags"; then
    fail "lintian: $lintian_tags"
fi
echo "ok - lintian --pedantic -I -E: ${lintian_tags:-no tags}"

source "$(dirname "$0")/program_files.sh"
expected_files=$(program_files "$app_id")
# From Debian 13 on, the package says why lintian's AppStream check fails
# (testing names no version).
if (. /etc/os-release && [[ "${VERSION_ID:-}" == "" || "${VERSION_ID%%.*}" -ge 13 ]]); then
    expected_files=$(sort <<<"$expected_files
share/lintian/overrides/key-converter")
fi
dpkg-deb -x "$deb" "$work/root"
packaged=$(cd "$work/root/usr" && find . -type f -printf '%P\n' | sort)
[[ "$packaged" == "$expected_files" ]] || fail "packaged files differ:
$packaged"
cmp -s <(gzip -dc "$work/root/usr/share/doc/key-converter/changelog.gz") "$source_dir/debian/changelog" ||
    fail "the packaged changelog is not debian/changelog"
echo "ok - the package holds the program's files under /usr"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'fonts-wqy-microhei | fonts-noto-cjk' 'fonts-freefont-ttf'; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$depends" != *libpulse* ]] || fail "depends on libpulse: the sound is loaded when it plays"
echo "ok - depends on: $depends"
# It recommends what brings Qt's Wayland plugin on this release, and the
# client library the sound is played with.
plugin=$(compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland*.so' | head -n1) ||
    fail "Qt's Wayland plugin is not installed"
wayland_package=$(dpkg-query -S "$plugin" | cut -d: -f1)
[[ "$(dpkg-deb -f "$deb" Recommends)" == "$wayland_package, libpulse0" ]] ||
    fail "recommends $(dpkg-deb -f "$deb" Recommends), not $wayland_package (Qt's Wayland plugin) and libpulse0"
echo "ok - recommends $wayland_package and libpulse0"

# Every library comes from the system; a RUNPATH (especially an empty entry,
# which means the current directory) would make the loader look elsewhere.
if [[ "$(readelf -d "$work/root/usr/bin/key-converter")" =~ RPATH|RUNPATH ]]; then
    fail "the packaged program carries a library search path"
fi
# Stripped as Debian strips: no symbols, no compiler comments.
[[ "$(file -b "$work/root/usr/bin/key-converter")" == *", stripped"* ]] || fail "the packaged program is not stripped"
readelf -S "$work/root/usr/bin/key-converter" | grep -q '\.comment' && fail "the packaged program keeps .comment"
# Debian's hardening. Control-flow protection (IBT and SHSTK, which
# hardening-check calls control flow integrity and, from Debian 13, branch
# protection) is marked on a program only when every object linked into it
# carries the marking, and Debian's glibc start files (Scrt1.o, crti.o,
# crtn.o) carry none: so it is proven on the program's own objects instead.
unmarked=$(find "$build/src" -name '*.o' -exec sh -c \
    'readelf -n "$1" | grep -q "x86 feature: IBT, SHSTK" || echo "$1"' _ {} \;)
[[ -n "$(find "$build/src" -name '*.o')" && -z "$unmarked" ]] ||
    fail "objects built without -fcf-protection: $unmarked"
skip=(--nocfprotection)
[[ "$(hardening-check --help 2>&1 || true)" == *--nobranchprotection* ]] && skip+=(--nobranchprotection)
hardening-check "${skip[@]}" "$work/root/usr/bin/key-converter" >"$work/hardening" 2>&1 ||
    fail "hardening-check: $(cat "$work/hardening")"
echo "ok - stripped; hardening-check: PIE, stack protector, fortify, RELRO, bind-now; IBT and SHSTK on every object of the program's own"
echo "Debian package: all passed"
