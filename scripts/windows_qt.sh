#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds Qt for 64-bit Windows once, from this Debian release's own qt6-base
# source, with MinGW-w64: Core, Gui, Widgets and the windows platform plugin,
# with Qt's bundled zlib, libpng, FreeType, HarfBuzz and PCRE2. The result is
# kept under $KEYCONV_WINDOWS_CACHE (default /var/cache/key-converter/windows),
# in a folder named by the source's version, so a security update of qt6-base
# in Debian builds a new one; an unchanged version is built only once.
# Prints the folder Qt is installed in. With --cached, only says whether it is
# built already: prints the folder and exits 0 if so, exits 1 if not.
# Usage: scripts/windows_qt.sh [--cached]
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

log() { echo "windows_qt: $*" >&2; }
cache=${KEYCONV_WINDOWS_CACHE:-/var/cache/key-converter/windows}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt_get() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

if [[ "${1:-}" == --cached ]]; then
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || exit 1
    [[ -f "$cache/qt-$version-mingw64/.complete" ]] || exit 1
    echo "$cache/qt-$version-mingw64"
    exit 0
fi
# The host's Qt tools (moc, rcc, uic) must be the version of the source.
needs=(dpkg-dev cmake ninja-build g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools xz-utils)
missing=()
for package in "${needs[@]}"; do
    [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    apt_get update -qq
    apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
prefix="$cache/qt-$version-mingw64"
if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
work=$(mktemp -d "$cache/qt-build.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT

# The source of the very version installed, from the mirror's deb-src suites
# (the same sites the machine installs its packages from).
if ! (cd "$work" && apt-get source --download-only -qq "qt6-base=$version" >/dev/null 2>&1); then
    log "adding the source suites of this machine's Debian mirror"
    # The machine's own entries, each as a source entry too (with its keys).
    for list in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$list" && "$list" != */key-converter-* ]] || continue
        sed -E 's/^Types:.*/Types: deb-src/' "$list"
        echo
    done | "${sudo[@]}" tee /etc/apt/sources.list.d/key-converter-deb-src.sources >/dev/null
    { grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null || true; } | sed 's/^deb /deb-src /' |
        "${sudo[@]}" tee /etc/apt/sources.list.d/key-converter-deb-src.list >/dev/null
    apt_get update -qq
    (cd "$work" && apt-get source --download-only -qq "qt6-base=$version" >/dev/null)
fi
(cd "$work" && dpkg-source -x --no-copy ./*.dsc source >/dev/null)

# Debian's +dfsg source has no wintab headers (tablet events); no OpenGL and
# no Direct2D (DirectWrite 3 goes with it: Qt 6.4 fails to link it alone).
log "configuring Qt $version for Windows (log: $prefix.log)"
{
    cmake -S "$work/source" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$checkout/packaging/windows/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl_dynamic=OFF \
        -DINPUT_opengl=no -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_sql=OFF
    log "building (about 40 CPU-minutes)"
    nice cmake --build "$work/build" --parallel "$(nproc)"
    cmake --install "$work/build"
} >"$prefix.log" 2>&1 || {
    tail -n 30 "$prefix.log" >&2
    log "failed; the whole log is $prefix.log"
    exit 1
}
touch "$prefix/.complete"
echo "$prefix"
