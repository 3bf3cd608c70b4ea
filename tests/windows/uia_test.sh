#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Runs the UI Automation test (tests/windows/uia_e2e.sh) under Debian 13's
# Wine 10 or later: Wine 8 (Debian 12) deadlocks in its uiautomationcore
# walking into the window's children, so on Debian 12 it runs in the kept
# Debian 13 root. Installs Wine and MinGW-w64 where they are missing and
# builds the client (tests/windows/uia_walk.cpp).
# Usage: uia_test.sh ZIP   (as root)
set -euo pipefail
zip=$(realpath "$1")
cd "$(dirname "$0")/../.."
wine_here=$(apt-cache show --no-all-versions wine 2>/dev/null | sed -n 's/^Version: //p' | head -1)
if [[ -z "${KEYCONV_IN_DEBIAN_ROOT:-}" ]] && ! dpkg --compare-versions "${wine_here:-0}" ge 10; then
    # The zip goes in with the checkout's copy, which holds files git does not ignore.
    as=windows-uia-$(pwd | sha256sum | cut -c1-8)
    carried=tests/windows/uia-carried-$$.zip
    cp "$zip" "$carried"
    trap 'rm -f "$carried"' EXIT
    scripts/in_debian_root.sh trixie --as "$as" tests/windows/uia_test.sh "$carried"
    exit
fi
needs=(wine wine64 xvfb xdotool x11-utils dbus-daemon unzip fonts-wqy-microhei g++-mingw-w64-x86-64-posix)
scripts/install_missing.sh uia_test "${needs[@]}"
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
x86_64-w64-mingw32-g++-posix -O2 -municode -static -o "$tools/uia_walk.exe" tests/windows/uia_walk.cpp \
    -lole32 -loleaut32 -luuid
tests/windows/uia_e2e.sh "$zip" "$tools/uia_walk.exe"
