#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Installs the build into an empty prefix and builds the Debian package, then
# checks both hold exactly the program's files, that the desktop entry and the
# AppStream metadata validate, and that the package is what a Debian reviewer
# accepts: lintian, hardening, dependencies, reproducible builds.
# Usage: packaging_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

expected_files="bin/key-converter
share/applications/$app_id.desktop
share/doc/key-converter/changelog.gz
share/doc/key-converter/copyright
share/icons/hicolor/scalable/apps/$app_id.svg
share/man/man1/key-converter.1.gz
share/metainfo/$app_id.metainfo.xml"
# Built on Debian 13, the package says why lintian's AppStream check fails.
# Debian 13 and testing (which names no version) bring AppStream 1.0's tag.
if (. /etc/os-release && [[ "$ID" == debian && ("${VERSION_ID:-}" == "" || "${VERSION_ID%%.*}" -ge 13) ]]); then
    expected_files=$(sort <<<"$expected_files
share/lintian/overrides/key-converter")
fi

cmake --install "$build" --prefix "$work/stage" >/dev/null
installed=$(cd "$work/stage" && find . -type f -printf '%P\n' | sort)
[[ "$installed" == "$expected_files" ]] || fail "installed files differ:
$installed"
echo "ok - cmake --install puts exactly the program's files in place"

# A live prefix whose icon theme has a cache: the install refreshes it.
mkdir -p "$work/live/share/icons/hicolor/scalable/apps"
cp /usr/share/icons/hicolor/index.theme "$work/live/share/icons/hicolor/"
cp "$(dirname "$0")/../../packaging/icon.svg" "$work/live/share/icons/hicolor/scalable/apps/other.svg"
gtk-update-icon-cache --quiet --force "$work/live/share/icons/hicolor"
cmake --install "$build" --prefix "$work/live" >/dev/null
gtk-update-icon-cache --validate "$work/live/share/icons/hicolor" 2>/dev/null ||
    fail "the icon cache was left stale"
grep -qaF "$app_id" "$work/live/share/icons/hicolor/icon-theme.cache" ||
    fail "the refreshed icon cache does not hold $app_id"
echo "ok - installing into a live prefix refreshes its icon cache"

# The man page renders without a warning.
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$work/stage/share/man/man1/key-converter.1.gz" 2>&1 >/dev/null)
[[ -z "$man_warnings" ]] || fail "man page: $man_warnings"
echo "ok - the man page renders cleanly"

desktop="$work/stage/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Name\[zh_CN\]=大小调转换器' "$desktop" || fail "no Chinese name"
grep -q '^Comment=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "comments"
grep -qE '^Categories=(.*;)?Music;' "$desktop" || fail "not in the Music category"
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "window class does not match the id"
echo "ok - desktop entry validates"
# Every error or warning fails, but one: the project has no public home page
# yet, which AppStream 1.0 (Debian 13) warns of and 0.16 (Debian 12) does not.
# AppStream 0.16 and 1.0 write their report as block YAML, 1.2 (testing) as
# one flow mapping: it is read as YAML either way.
appstream=$(appstreamcli validate --no-net --format=yaml "$work/stage/share/metainfo/$app_id.metainfo.xml" || true)
findings=$(/usr/bin/python3 -c '
import sys, yaml
report = yaml.safe_load(sys.stdin.read())
if not isinstance(report, dict) or "Validator" not in report:
    sys.exit(1)
for issue in report.get("Issues") or []:
    if issue.get("severity") in ("error", "warning"):
        print(issue["tag"])' <<<"$appstream") || fail "appstreamcli validate said nothing: $appstream"
[[ -z "$(grep -vx 'url-homepage-missing' <<<"$findings")" ]] || fail "appstreamcli validate: $appstream"
grep -q '<project_license>MIT</project_license>' "$work/stage/share/metainfo/$app_id.metainfo.xml" \
    || fail "AppStream data names no project licence"
echo "ok - AppStream metadata validates"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'libqt6widgets6' 'libqt6gui6' 'libqt6core6' 'fonts-wqy-microhei | fonts-noto-cjk' 'fonts-freefont-ttf'; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no maintainer"
echo "ok - package depends on: $depends"
# It recommends what brings Qt's Wayland plugin on this release.
plugin=$(compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland*.so' | head -n1) ||
    fail "Qt's Wayland plugin is not installed"
wayland_package=$(dpkg-query -S "$plugin" | cut -d: -f1)
# And the client library the sound is played with.
[[ "$(dpkg-deb -f "$deb" Recommends)" == "$wayland_package, libpulse0" ]] ||
    fail "recommends $(dpkg-deb -f "$deb" Recommends), not $wayland_package (Qt's Wayland plugin) and libpulse0"
[[ "$(dpkg-deb -f "$deb" Depends)" != *libpulse* ]] || fail "depends on libpulse: the sound is loaded when it plays"
echo "ok - recommends $wayland_package and libpulse0"

# What a Debian reviewer runs: lintian, pedantic, with no error, warning or
# hardening tag; hardening-check on the packaged program.
lintian_tags=$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
if grep -qE '^(E|W): |hardening' <<<"$lintian_tags"; then
    fail "lintian: $lintian_tags"
fi
echo "ok - lintian --pedantic: ${lintian_tags:-no tags}"

# Built twice, the package is the same to the byte.
(cd "$build" && cpack -G DEB -B "$work/deb2" >/dev/null) || fail "second cpack"
cmp -s "$deb" "$work"/deb2/*.deb || fail "two package builds differ"
echo "ok - the package is reproducible"

dpkg-deb -x "$deb" "$work/root"
packaged=$(cd "$work/root/usr" && find . -type f -printf '%P\n' | sort)
[[ "$packaged" == "$expected_files" ]] || fail "packaged files differ:
$packaged"
echo "ok - the package holds the same files under /usr"

# Every library comes from the system; a RUNPATH (especially an empty entry,
# which means the current directory) would make the loader look elsewhere.
if [[ "$(readelf -d "$work/root/usr/bin/key-converter")" =~ RPATH|RUNPATH ]]; then
    fail "the packaged program carries a library search path"
fi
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
echo "ok - hardening-check: PIE, stack protector, fortify, RELRO, bind-now; IBT and SHSTK on every object of the program's own"
# --help and --version need no display.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/key-converter" --help) || fail "--help failed"
[[ "$help" == Usage:* ]] || fail "--help: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/key-converter" --version) || fail "--version failed"
[[ "$version" == "key-converter $(dpkg-deb -f "$deb" Version)" ]] || fail "--version: $version"
status=0
"$work/root/usr/bin/key-converter" --no-such-option 2>"$work/err" || status=$?
[[ $status == 1 ]] && grep -q -- "--help" "$work/err" || fail "unknown argument: $status $(cat "$work/err")"
echo "ok - --help, --version and an unknown argument"

# The packaged (stripped) program still starts far enough to say it has no display.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/key-converter" 2>"$work/err" || status=$?
[[ $status == 1 ]] && grep -q 'found no display' "$work/err" || fail "packaged binary: $status $(cat "$work/err")"
echo "ok - packaged program runs"
echo "packaging: all passed"
