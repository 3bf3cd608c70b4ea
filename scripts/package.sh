#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds the Debian source and binary packages of this checkout as Debian
# builds them: installs the source package's Build-Depends (apt-get build-dep),
# exports the checkout's files into a clean tree and runs dpkg-buildpackage
# there. The .dsc, source tarball, .deb, .buildinfo and .changes land in
# OUTPUT_DIR (default dist/). DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are
# honoured (nocheck in either skips the build-time tests; the nocheck profile
# also goes without what only they need). With --cross ARCH, the binary
# package is cross-built for ARCH, as Debian's cross builders do (profiles cross and nocheck; the build's
# dependencies of ARCH from the multiarch archive, which must be enabled:
# dpkg --add-architecture).
# Usage: scripts/package.sh [--cross ARCH] [OUTPUT_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
cross=()
if [[ "${1:-}" == --cross ]]; then
    cross=(-a"${2:?--cross needs an architecture}" -Pcross,nocheck)
    export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
    shift 2
fi
# The build profiles asked for as Debian's builders ask (DEB_BUILD_PROFILES,
# which dpkg-buildpackage reads): the build's dependencies installed for them
# (with nocheck, none of those only the tests need).
profiles=()
if [[ -n "${DEB_BUILD_PROFILES:-}" && ${#cross[@]} -eq 0 ]]; then
    profiles=(-P"${DEB_BUILD_PROFILES// /,}")
fi
# The source tarball records its folders' modes: the same whatever the
# caller's umask.
umask 022
out=$(realpath -m "${1:-dist}")

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
# What is missing of the build's needs, and of the tools used here.
if ! command -v dpkg-checkbuilddeps >/dev/null || ! command -v git >/dev/null ||
    ! dpkg-checkbuilddeps "${cross[@]}" "${profiles[@]}" >/dev/null 2>&1; then
    echo "package: installing the build's dependencies"
    # Waiting for another apt (an unattended upgrade, say) rather than failing.
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -qq --no-install-recommends dpkg-dev git >/dev/null
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        build-dep -y -qq --no-install-recommends "${cross[@]}" "${profiles[@]}" ./ >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
tree="$out/key-converter-$version"
rm -rf "$tree"
mkdir -p "$tree"
# The files a clean clone has (and new ones not yet committed), none of the
# build trees.
git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$tree"
# Every file dated by the changelog's last entry, as dpkg-buildpackage dates
# what it builds: two builds of one commit, from any clone, give the same bytes.
find "$tree" -exec touch --no-dereference --date="$(dpkg-parsechangelog -S Date)" {} +
(cd "$tree" && dpkg-buildpackage -us -uc -J"$(nproc)" "${cross[@]}")
rm -rf "$tree"
echo "package: built in $out:"
ls "$out"
