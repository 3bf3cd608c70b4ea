#!/usr/bin/env bash
# Installs the build into an empty prefix and builds the Debian package, then
# checks both hold exactly the program's files and that the desktop entry and
# the AppStream metadata validate. Usage: packaging_test.sh BUILD_DIR APP_ID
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
share/icons/hicolor/scalable/apps/$app_id.svg
share/metainfo/$app_id.metainfo.xml"

cmake --install "$build" --prefix "$work/stage" >/dev/null
installed=$(cd "$work/stage" && find . -type f -printf '%P\n' | sort)
[[ "$installed" == "$expected_files" ]] || fail "installed files differ:
$installed"
echo "ok - cmake --install puts exactly the four files in place"

desktop="$work/stage/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Name\[zh_CN\]=大小调转换器' "$desktop" || fail "no Chinese name"
grep -q '^Comment=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "comments"
grep -qE '^Categories=(.*;)?Music;' "$desktop" || fail "not in the Music category"
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "window class does not match the id"
echo "ok - desktop entry validates"
appstreamcli validate --no-net "$work/stage/share/metainfo/$app_id.metainfo.xml" >/dev/null \
    || fail "appstreamcli validate"
echo "ok - AppStream metadata validates"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null) || fail "cpack -G DEB"
deb=$(ls "$work"/deb/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in 'libqt6widgets6' 'libqt6gui6' 'fonts-wqy-microhei | fonts-noto-cjk'; do
    [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no maintainer"
echo "ok - package depends on: $depends"

dpkg-deb -x "$deb" "$work/root"
packaged=$(cd "$work/root/usr" && find . -type f -printf '%P\n' | sort)
[[ "$packaged" == "$expected_files" ]] || fail "packaged files differ:
$packaged"
echo "ok - the package holds the same files under /usr"

# Every library comes from the system; a RUNPATH (especially an empty entry,
# which means the current directory) would make the loader look elsewhere.
if readelf -d "$work/root/usr/bin/key-converter" | grep -qE 'RPATH|RUNPATH'; then
    fail "the packaged program carries a library search path"
fi

# The packaged (stripped) program still starts far enough to say it has no display.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/key-converter" 2>"$work/err" || status=$?
[[ $status == 1 ]] && grep -q 'found no display' "$work/err" || fail "packaged binary: $status $(cat "$work/err")"
echo "ok - packaged program runs"
echo "packaging: all passed"
