#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Builds Qt once for another target from this Debian release's own qt6-base
# source, with the host's Qt tools of the same version:
#   windows  64-bit Windows with MinGW-w64 (posix threads), Qt's bundled zlib,
#            libpng, FreeType, HarfBuzz and PCRE2, the windows platform plugin
#            and Qt's Windows styles;
#   wasm     WebAssembly with Debian's emscripten, single-threaded (so that any
#            static host serves it), static, optimised for size.
# Only what the program uses is built: Core, Gui and Widgets, no network, SQL,
# XML, printing, D-Bus, concurrent, test library or image formats but PNG.
# The result is kept under $KEYCONV_QT_CACHE (default /var/cache/key-converter/qt)
# in a folder named by the source's version, the target and the options below,
# so that a security update of qt6-base, or a change here, builds a new one;
# an unchanged one is built only once. Prints the folder Qt is installed in.
# With --cached, only says whether it is built: prints the folder and exits 0
# if so, exits 1 if not.
# Usage: scripts/debian_qt.sh windows|wasm [--cached]
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$PWD

target=${1:-}
case "$target" in
windows | wasm) ;;
*)
    echo "usage: scripts/debian_qt.sh windows|wasm [--cached]" >&2
    exit 2
    ;;
esac
cached_only=false
[[ "${2:-}" == --cached ]] && cached_only=true

log() { echo "debian_qt: $*" >&2; }
cache=${KEYCONV_QT_CACHE:-/var/cache/key-converter/qt}
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
apt_get() {
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)

# What the program does not use, for every target.
options=(
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
)
case "$target" in
windows)
    needs=(g++-mingw-w64-x86-64-posix)
    # Debian's +dfsg source has no wintab headers (tablet events); no OpenGL.
    # Direct2D and DirectWrite as Qt 6.8 builds them by default: its font
    # code compiles only with both (with Direct2D alone off,
    # qwindowsfontdatabasebase.cpp fails on an incomplete
    # QCustomFontFileLoader; with DirectWrite off too, qwindowsfontdatabase_p.h
    # still names IDWriteFontFace).
    options+=(
        -DCMAKE_TOOLCHAIN_FILE="$checkout/packaging/windows/mingw-w64-x86_64.cmake"
        -DCMAKE_BUILD_TYPE=Release
        -DFEATURE_opengl_dynamic=OFF -DINPUT_opengl=no
        -DFEATURE_direct2d=ON -DFEATURE_directwrite=ON -DFEATURE_directwrite3=ON
    )
    ;;
wasm)
    needs=(emscripten)
    # (OpenGL stays: Qt 6.8's wasm platform plugin needs it to build.)
    options+=(
        -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten -DCMAKE_BUILD_TYPE=MinSizeRel
        -DBUILD_SHARED_LIBS=OFF -DFEATURE_thread=OFF -DFEATURE_optimize_size=ON
    )
    ;;
esac

# The host's Qt tools (moc, rcc, uic) must be the version of the source.
needs+=(dpkg-dev cmake ninja-build qt6-base-dev qt6-base-dev-tools xz-utils)
version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
key=$(printf '%s\n' "${options[@]}" | sed "s|$checkout|.|" | sha256sum | cut -c1-8)
prefix="$cache/qt-$version-$target-$key"
if $cached_only; then
    [[ -n "$version" && -f "$prefix/.complete" ]] || exit 1
    echo "$prefix"
    exit 0
fi

scripts/install_missing.sh debian_qt "${needs[@]}"
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
prefix="$cache/qt-$version-$target-$key"
if [[ "$target" == wasm ]]; then
    # Qt finds emscripten through an emsdk's configuration file, which says
    # where emscripten lies inside it: here, a folder that stands in for an
    # emsdk around Debian's emscripten, kept beside the Qt builds for the
    # program's build too (scripts/web.sh).
    emsdk="$cache/emsdk"
    if [[ ! -f "$emsdk/.emscripten" ]]; then
        "${sudo[@]}" mkdir -p "$cache"
        mkdir -p "$emsdk/upstream"
        ln -sfn /usr/share/emscripten "$emsdk/upstream/emscripten"
        echo "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'" >"$emsdk/.emscripten"
    fi
    export EMSDK="$emsdk"
fi

if [[ -f "$prefix/.complete" ]]; then
    echo "$prefix"
    exit 0
fi

"${sudo[@]}" mkdir -p "$cache"
[[ -w "$cache" ]] || "${sudo[@]}" chown "$(id -u):$(id -g)" "$cache"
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

build_qt() {
    cmake -S "$work/source" -B "$work/build" -G Ninja \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
        "${options[@]}" || return
    log "building"
    nice cmake --build "$work/build" --parallel "$(nproc)" || return
    cmake --install "$work/build"
}
log "configuring Qt $version for $target (log: $prefix.log)"
build_qt >"$prefix.log" 2>&1 || {
    tail -n 30 "$prefix.log" >&2
    log "failed; the whole log is $prefix.log"
    exit 1
}
touch "$prefix/.complete"
echo "$prefix"
