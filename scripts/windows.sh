#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds key-converter for 64-bit Windows on Debian 12 or later: Qt 6.8 for
# Windows is built once from Debian 13's own qt6-base source
# (scripts/debian_qt.sh windows), and the program is cross-built against it
# with MinGW-w64 and Qt's host tools of the same version. Where this machine's
# Debian has an older Qt (Debian 12), both happen in the kept Debian 13 root
# (scripts/in_debian_root.sh trixie); from Debian 13 on, here. Makes in dist/:
#   key-converter-VERSION-windows-x64.zip        a folder that runs where unpacked
#   key-converter-VERSION-windows-x64-setup.exe  an installer (NSIS; /S is silent)
# Both are the same bytes in every build of one commit: every file and time
# stamp in them is dated by the commit.
# With --test, then runs them under Wine (tests/windows/wine_e2e.sh), reads
# the window through UI Automation under Debian 13's Wine
# (tests/windows/uia_test.sh), and builds the commit again in a clean clone,
# which must give the same bytes (tests/windows/reproducible.sh); what the
# tests need is installed too.
# With --out DIR, only builds, into DIR.
# Usage: scripts/windows.sh [--test | --out DIR]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
test=false
out=dist
case "${1:-}" in
--test) test=true ;;
--out) out=${2:?--out needs a folder} ;;
"") ;;
*)
    echo "usage: scripts/windows.sh [--test | --out DIR]" >&2
    exit 2
    ;;
esac

log() { echo "windows: $*" >&2; }
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
install_missing() { scripts/install_missing.sh windows "$@"; }
version=$(sed -n 's/^project(key-converter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=key-converter-$version-windows-x64
mkdir -p "$out"
out=$(realpath "$out")

# The program needs Qt's host tools of Qt's own version: Debian's Qt here
# must be 6.8 or later.
qt_here=$(apt-cache show --no-all-versions qt6-base-dev 2>/dev/null | sed -n 's/^Version: //p' | head -1)
if [[ -z "${KEYCONV_IN_DEBIAN_ROOT:-}" ]] && ! dpkg --compare-versions "${qt_here:-0}" ge 6.8; then
    log "Debian's Qt here is ${qt_here:-none}: building in the Debian 13 root"
    # A name of this checkout's own, so that two checkouts may build at once.
    # (Not through --share: every run in a kept root shares its one
    # /root/shared.) The root's copy of the checkout stays until the next run
    # of that name.
    as=windows-$(pwd | sha256sum | cut -c1-8)
    "${sudo[@]}" scripts/in_debian_root.sh trixie --as "$as" scripts/windows.sh --out dist
    made=${KEYCONV_ROOTS:-/var/cache/key-converter/roots}/trixie/root/$as/dist
    cp "$made/$name.zip" "$made/$name-setup.exe" "$out/"
else
    install_missing cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis \
        librsvg2-bin icoutils zip fonts-freefont-ttf dpkg-dev git python3-pefile
    qt=$("${sudo[@]}" scripts/debian_qt.sh windows)
    build=build-windows
    stage=$build/stage/$name
    log "building against Qt in $qt"
    cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=packaging/windows/mingw-w64-x86_64.cmake \
        -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD=." \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
    rm -rf "$build/stage"
    cmake --install "$build" --prefix "$stage" >/dev/null
    # Dated by the last commit: every file, and the time stamps in the .exe
    # and the DLLs (which the linker and strip set to the time they ran).
    epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
    # Debian's MinGW runtime and the Qt build carry their debugging symbols.
    find "$stage" \( -name '*.dll' -o -name '*.exe' \) -print0 | xargs -0 x86_64-w64-mingw32-strip --strip-unneeded
    find "$stage" \( -name '*.dll' -o -name '*.exe' \) -print0 | LC_ALL=C sort -z |
        xargs -0 /usr/bin/python3 packaging/windows/pe_time_stamps.py "$epoch"
    find "$stage" -exec touch --no-dereference --date="@$epoch" {} +
    rm -f "$out/$name.zip"
    # In a fixed order, with no extra attributes; zip's times are local times.
    (cd "$build/stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -qX -@ "$out/$name.zip")
    packaging/windows/make_installer.sh "$stage" "$version" "$build/packaging/windows/key-converter.ico" \
        "$out/$name-setup.exe"
fi
log "made in $out:"
ls -l "$out/$name.zip" "$out/$name-setup.exe" >&2
$test || exit 0

install_missing wine wine64 xvfb xdotool xclip x11-utils unzip pulseaudio pulseaudio-utils python3-numpy \
    python3-pefile python3-pil imagemagick fonts-wqy-microhei nsis g++ libx11-dev git
# The test closes the window as a window manager's close control does.
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
closer=$tools/x_close_window
g++ -O2 -o "$closer" tests/common/e2e/x_close_window.cpp -lX11
tests/windows/wine_e2e.sh "$out/$name.zip" "$out/$name-setup.exe" "$closer"
"${sudo[@]}" tests/windows/uia_test.sh "$out/$name.zip"
"${sudo[@]}" tests/windows/reproducible.sh "$out/$name.zip" "$out/$name-setup.exe"
