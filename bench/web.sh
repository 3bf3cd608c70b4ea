#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Web benchmark: the program's page against the web floor (the toolkit floor
# built for WebAssembly with the same Qt and flags, on a page of its own),
# both built in the Debian 13 root, served from 127.0.0.1 compressed ahead
# (bench/web_server.py), and loaded in turn in headless Chromium
# (bench/web_paint.mjs): bytes to transfer with brotli and gzip, and first
# complete paint cold, warm and at 20 Mbit/s. It reports; it passes or fails
# nothing.
# Usage: bench/web.sh [--made DIR] [ROUNDS]   (default 21; as root)
#   --made DIR  measure the pages a previous build left in DIR (what
#               `bench/web.sh --build-into` makes) instead of building them
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == --build-into ]]; then
    # Inside the Debian 13 root: the program's page and the floor's, with the
    # program's two subset fonts beside them.
    out=$2
    scripts/web.sh --into "$out" >&2
    qt=$(scripts/debian_qt.sh wasm)
    export EMSDK
    EMSDK=$(dirname "$qt")/emsdk
    build=build-web-bench
    "$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DQT_HOST_PATH=/usr -DQT_SKIP_AUTO_PLUGIN_INCLUSION=OFF -DBUILD_TESTING=OFF \
        -DKEYCONV_BENCH=ON >/dev/null
    cmake --build "$build" --parallel "$(nproc)" --target toolkit_floor >&2
    rm -rf "${out:?}/floor" "$out/fonts"
    cmake --install "$build" --prefix "$out" --component bench >/dev/null
    mkdir -p "$out/fonts"
    cp build-web/src/desktop/fonts/*.ttf "$out/fonts/"
    exit 0
fi

made=""
if [[ "${1:-}" == --made ]]; then
    made=$(realpath "${2:?--made needs a directory}")
    shift 2
fi
rounds=${1:-21}
[[ "$rounds" =~ ^[0-9]+$ ]] || {
    echo "usage: bench/web.sh [--made DIR] [ROUNDS]" >&2
    exit 2
}
[[ $(id -u) -eq 0 ]] || {
    echo "web bench: run as root (the build runs in the Debian 13 root)" >&2
    exit 1
}
command -v chromium >/dev/null || {
    echo "web bench: needs Debian's chromium" >&2
    exit 1
}
work=$(mktemp -d)
server=""
cleanup() {
    [[ -z "$server" ]] || kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -z "$made" ]]; then
    made=$work/made
    scripts/in_debian_root.sh trixie --as web-bench --share "$made" \
        bench/web.sh --build-into /root/shared
fi
site=$work/site
mkdir -p "$site"
cp -a "$made"/key-converter-*-web "$site/program"
cp -a "$made/floor" "$site/floor"
# Every file with its compressed twins, as a static host serves them.
find "$site" -type f -print0 | xargs -0 -P"$(nproc)" -I{} sh -c 'gzip -9 -k -n "{}" && brotli -q 11 -k "{}"'

[[ -d tests/web/node_modules ]] || (cd tests/web && npm ci --silent)
port=$((20000 + RANDOM % 20000))
python3 bench/web_server.py "$site" "$port" &
server=$!
for _ in $(seq 50); do
    curl -sf -o /dev/null "http://127.0.0.1:$port/raw/floor/" && break
    sleep 0.1
done

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg) at start"
node bench/web_paint.mjs \
    "http://127.0.0.1:$port" "$site" "$made/fonts" "$rounds"
echo "machine: load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
