#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Run inside a throwaway minimal root by debian_package_test.sh: installs the
# package built into OUT/first as a user does, with what it recommends as
# apt chooses on this release, and writes to OUT/recommended, for each thing
# the Recommends are there for, the file that brings it and its package
# ("WHAT FILE PACKAGE", or "WHAT" alone when it is missing).
# Usage: recommends_in_root.sh OUT
set -euo pipefail
out=$1

apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    "$out"/first/key-converter_*.deb >"$out/recommends-install.log" 2>&1 || {
    tail -n 40 "$out/recommends-install.log"
    exit 1
}
found() {
    local what=$1 pattern=$2 file
    file=$(compgen -G "$pattern" | head -n 1 || true)
    echo "$what${file:+ $file $(dpkg-query -S "$file" | cut -d: -f1)}"
}
{
    found wayland-plugin '/usr/lib/*/qt6/plugins/platforms/libqwayland*.so'
    found sound-library '/usr/lib/*/libpulse.so.0'
    found freeserif '/usr/share/fonts/truetype/freefont/FreeSerif.ttf'
} >"$out/recommended"
