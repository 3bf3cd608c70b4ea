#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds key-converter for 64-bit Windows on Debian 12 or 13: installs what it
# needs, builds Qt for Windows once from Debian's own qt6-base source into a
# cache outside the checkout (scripts/windows_qt.sh), cross-builds the program
# with MinGW-w64, and makes in dist/:
#   key-converter-VERSION-windows-x64.zip        a folder that runs where unpacked
#   key-converter-VERSION-windows-x64-setup.exe  an installer (NSIS; /S is silent)
# With --test, then runs them under Wine (tests/windows/wine_e2e.sh), with
# what that needs installed too.
# Usage: scripts/windows.sh [--test]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
test=false
if [[ "${1:-}" == --test ]]; then
    test=true
elif (($# > 0)); then
    echo "usage: scripts/windows.sh [--test]" >&2
    exit 2
fi

log() { echo "windows: $*" >&2; }
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
needs=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 nsis librsvg2-bin icoutils
    zip fonts-freefont-ttf dpkg-dev git)
# Wine is 'wine' on every release (Debian 12 has no wine64 command).
$test && needs+=(wine wine64 xvfb xdotool xclip x11-utils unzip pulseaudio pulseaudio-utils
    python3-numpy fonts-wqy-microhei g++ libx11-dev)
missing=()
for package in "${needs[@]}"; do
    [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

qt=$("${sudo[@]}" scripts/windows_qt.sh)
version=$(sed -n 's/^project(key-converter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=key-converter-$version-windows-x64
build=build-windows
stage=$build/stage/$name
log "building against Qt in $qt"
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=packaging/windows/mingw-w64-x86_64.cmake \
    -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
# Debian's MinGW runtime and the Qt build carry their debugging symbols.
find "$stage" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded

mkdir -p dist
# Every file dated by the last commit, so that two builds of it zip alike.
date=$(git log -1 --format=%cI 2>/dev/null || date -u +%FT%TZ)
find "$stage" -exec touch --no-dereference --date="$date" {} +
rm -f "dist/$name.zip"
(cd "$build/stage" && find "$name" -type f | LC_ALL=C sort | zip -qX -@ "../../dist/$name.zip")

# The installer installs, and its uninstaller removes, exactly the staged files.
files=$build/installer-files.nsh unfiles=$build/uninstaller-files.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
    win=${dir//\//\\}
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >>"$files"
    for file in "$stage/${dir:-.}"/*; do
        [[ -f "$file" ]] || continue
        echo "File \"$(realpath "$file")\"" >>"$files"
        echo "Delete \"\$INSTDIR${win:+\\$win}\\$(basename "$file")\"" >>"$unfiles"
    done
done < <(cd "$stage" && find . -type d | sed 's|^\./\?||' | LC_ALL=C sort)
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while IFS= read -r dir; do
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$unfiles"
done
cp "$build/packaging/windows/key-converter.ico" "$build/stage/key-converter.ico"
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$build/stage")" \
    -DFILES="$(realpath "$files")" -DUNFILES="$(realpath "$unfiles")" \
    -DOUTFILE="$(realpath -m "dist/$name-setup.exe")" packaging/windows/installer.nsi
log "made in dist/:"
ls -l "dist/$name.zip" "dist/$name-setup.exe" >&2
$test || exit 0

# The test closes the window as a window manager's close control does.
closer=$build/x_close_window
g++ -O2 -o "$closer" tests/common/e2e/x_close_window.cpp -lX11
tests/windows/wine_e2e.sh "dist/$name.zip" "dist/$name-setup.exe" "$closer"
