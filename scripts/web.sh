#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds key-converter for the web on Debian 12 or 13: installs what it needs,
# builds Qt for WebAssembly once from Debian 13's qt6-base source with Debian
# 13's emscripten (scripts/debian_qt.sh; on Debian 12, whose emscripten is
# too old, inside the kept Debian 13 root), builds the program, and makes in
# dist/:
#   key-converter-VERSION-web/      the page (index.html), for any static host
#   key-converter-VERSION-web.zip   the same folder, zipped
# With --serve, then serves that folder on 127.0.0.1 (port 8270, or PORT) to
# try in a browser; with --test, runs the browser tests on it (tests/web).
# Usage: scripts/web.sh [--serve [PORT] | --test]   (as root, or with sudo)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/web.sh [--serve [PORT] | --test]" >&2
    exit 2
}
after="" port=8270 into=""
case "${1:-}" in
"") ;;
--serve)
    after=serve
    [[ -z "${2:-}" ]] || port=$2
    [[ "$port" =~ ^[0-9]+$ ]] || usage
    ;;
--test) after=test ;;
--into) into=${2:?} ;; # inside the Debian 13 root: where the result goes
*) usage ;;
esac

log() { echo "web: $*" >&2; }
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
version=$(sed -n 's/^project(key-converter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=key-converter-$version-web
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

if [[ "$release" == trixie ]]; then
    needs=(cmake ninja-build emscripten qt6-base-dev qt6-base-dev-tools python3-fonttools
        fonts-wqy-microhei fonts-freefont-ttf librsvg2-bin zip)
    scripts/install_missing.sh web "${needs[@]}"
    qt=$("${sudo[@]}" scripts/debian_qt.sh wasm)
    # The stand-in for an emsdk that Qt was built with (scripts/debian_qt.sh).
    export EMSDK
    EMSDK=$(dirname "$qt")/emsdk
    build=build-web
    log "building against Qt in $qt"
    # Debian's Qt keeps static plugins out of programs; on the web the
    # platform plugin is one, and the program has no other way to it.
    "$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DQT_HOST_PATH=/usr -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
    out=${into:-dist}
    mkdir -p "$out"
    rm -rf "${out:?}/$name" "$out/$name.zip"
    cmake --install "$build" --prefix "$out/$name" >/dev/null
    # Every file dated by the last commit, so that two builds zip alike.
    date=$(git log -1 --format=%cI 2>/dev/null || date -u +%FT%TZ)
    find "$out/$name" -exec touch --no-dereference --date="$date" {} +
    (cd "$out" && find "$name" -type f | LC_ALL=C sort | zip -qX -@ "$name.zip")
    [[ -z "$into" ]] || exit 0
else
    [[ $(id -u) -eq 0 ]] || {
        log "on Debian $release the build runs in a Debian 13 root: run as root (sudo scripts/web.sh)"
        exit 1
    }
    made=$(mktemp -d)
    trap 'rm -rf "$made"' EXIT
    scripts/in_debian_root.sh trixie --as web-build --share "$made" scripts/web.sh --into /root/shared
    mkdir -p dist
    rm -rf "dist/$name" "dist/$name.zip"
    cp -a "$made/$name" "$made/$name.zip" dist/
fi
log "made dist/$name/ (open index.html through a web server) and dist/$name.zip:"
du -sh "dist/$name" "dist/$name.zip" >&2

case "$after" in
serve)
    log "serving dist/$name on http://127.0.0.1:$port/ (Ctrl+C stops)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "dist/$name" "$port"
    ;;
test)
    exec tests/web/web_e2e.sh "dist/$name"
    ;;
esac
