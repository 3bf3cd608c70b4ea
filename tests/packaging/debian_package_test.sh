#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds the Debian source and binary packages as Debian builds them, in a
# throwaway minimal root of this machine's release where only the
# Build-Depends are installed (scripts/package.sh), with the nocheck build
# profile and with the tests; runs autopkgtest on the installed package there;
# installs it with its Recommends in another such root; then checks what a
# Debian reviewer checks: lintian on source and binary, the files,
# dependencies, what apt chose for the Recommends, the tests the build ran,
# hardening, and that the two builds are the same to the byte.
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

# Built and tested in the root by package_in_root.sh (each step with its own
# deadline), at a lower priority, as the tests beside it measure time and
# sound; not the lowest, which other work on a shared machine would starve.
at_lower_priority() { nice -n 5 ionice -c 2 -n 7 "$@"; }
at_lower_priority "$source_dir/scripts/in_debian_root.sh" "$release" --throwaway --share "$work" \
    tests/packaging/package_in_root.sh /root/shared || fail "building or testing in the minimal root"
# And installed as a user installs it, in a root where nothing else is.
at_lower_priority timeout 600 "$source_dir/scripts/in_debian_root.sh" "$release" --throwaway --share "$work" \
    tests/packaging/recommends_in_root.sh /root/shared || fail "installing the package with its Recommends"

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
    cmp -s "$built" "$work/nocheck/$(basename "$built")" || fail "two builds differ: $(basename "$built")"
done
echo "ok - two builds, with the nocheck profile and with the tests, give the same source and binary packages"

# What a Debian reviewer runs: lintian, pedantic, with the informational and
# experimental tags shown, on the .changes (source and binaries); no error
# and no warning. Debian 12's lintian predates its AppStream check, whose
# override the package carries, and calls an override of a tag it does not
# know an alien tag, which cannot be overridden: that one line, and only it,
# is set aside there.
lintian_tags=$(lintian --pedantic -I -E "$first"/key-converter_*.changes 2>&1 | grep -v 'running with root privileges' || true)
alien='^E: key-converter: alien-tag appstream-metadata-validation-failed \[usr/share/lintian/overrides/key-converter:[0-9]+\]$'
if [[ "$release" == bookworm ]] && grep -qE "$alien" <<<"$lintian_tags"; then
    lintian_tags=$(grep -vE "$alien" <<<"$lintian_tags" || true)
    echo "ok - lintian: the AppStream override is an alien tag to Debian 12's lintian, as expected"
fi
if grep -qE '^(E|W): ' <<<"$lintian_tags"; then
    fail "lintian: $lintian_tags"
fi
echo "ok - lintian --pedantic -I -E: ${lintian_tags:-no tags}"

source "$(dirname "$0")/program_files.sh"
expected_files=$(sort <<<"$(program_files "$app_id")
share/lintian/overrides/key-converter")
dpkg-deb -x "$deb" "$work/root"
packaged=$(cd "$work/root/usr" && find . -type f -printf '%P\n' | sort)
[[ "$packaged" == "$expected_files" ]] || fail "packaged files differ:
$packaged"
cmp -s <(gzip -dc "$work/root/usr/share/doc/key-converter/changelog.gz") "$source_dir/debian/changelog" ||
    fail "the packaged changelog is not debian/changelog"
echo "ok - the package holds the program's files under /usr"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'fonts-wqy-microhei | fonts-noto-cjk'; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$depends" != *libpulse* && "$depends" != *freefont* ]] ||
    fail "depends on what only the sound or the tooltip's picture needs: $depends"
echo "ok - depends on: $depends"
# What apt chose for the Recommends, installing the package in the root:
# Qt's Wayland plugin, the sound's client library and FreeSerif are there.
while read -r what file; do
    grep -qE "^$what [^ ]+ [^ ]+$" "$work/recommended" ||
        fail "installed with its Recommends, the package brings no $what ($file): $(cat "$work/recommended")"
done <<'WANTED'
wayland-plugin platforms/libqwayland
sound-library libpulse.so.0
freeserif FreeSerif.ttf
WANTED
echo "ok - recommends $(dpkg-deb -f "$deb" Recommends); apt installed:"
sed 's/^/    /' "$work/recommended"

# The build ran the unit and widget tests a build of these sources has, every
# one of them, and they passed. They are listed from a copy of the build's
# test files: ctest, even only listing, writes the build folder's
# Testing/Temporary/LastTest.log, the log of the run this test is part of.
listed="$work/listed"
mkdir -p "$listed"
(cd "$build" && find . -name CTestTestfile.cmake -exec cp --parents {} "$listed" \;)
unit_tests=$(ctest --test-dir "$listed" -N -L 'conversion|sound|widget' -LE e2e | awk '/Test +#/ { print $3 }')
[[ -n "$unit_tests" ]] || fail "no unit or widget tests listed in $build"
for test in $unit_tests; do
    grep -qE "Test +#[0-9]+: $test \.+ +Passed" "$work/first.log" ||
        fail "the package build did not run $test, or it failed"
done
echo "ok - the package build ran and passed the unit and widget tests"

# One release date: the changelog's and the AppStream data's.
changelog_date=$(date -u -d "$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"[^\"]*\" date=\"$changelog_date\"" "$work/root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the AppStream release is not dated $changelog_date, as the changelog is"
echo "ok - released on $changelog_date, in the changelog as in the AppStream data"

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
