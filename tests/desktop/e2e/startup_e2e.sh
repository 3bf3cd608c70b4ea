#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# How the program starts in a hostile environment: no graphical session, a
# display with no X server behind it, a Wayland socket with no compositor, a
# Wayland session without Qt's Wayland support, and no font that can show Chinese.
# Usage: startup_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
source "$(dirname "$0")/../../common/e2e/x_session.sh"

# Runs the program where it can open no window: one line naming what is
# missing, status 1, no core. Usage: expect_failed_start WHAT PATTERN ENV...
expect_failed_start() {
    local what=$1 pattern=$2
    shift 2
    local err status=0 runtime
    err=$(mktemp)
    runtime=$(mktemp -d)
    (ulimit -c 0; env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$runtime" "$@" timeout 10 "$KEY_CONVERTER" 2>"$err") || status=$?
    [[ $status == 1 ]] || fail "$what: exit status $status, expected 1 ($(cat "$err"))"
    [[ $(wc -l <"$err") == 1 ]] || fail "$what: expected one line on stderr, got: $(cat "$err")"
    grep -qF "$pattern" "$err" || fail "$what: does not say '$pattern': $(cat "$err")"
    echo "ok - $what: $(cat "$err")"
    rm -rf "$err" "$runtime"
}

free_display=40000
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do
    free_display=$((free_display + 1))
done
expect_failed_start "no graphical session" "no graphical session" env -u DISPLAY
expect_failed_start "no X server" "no X server answers at DISPLAY=:$free_display. Run it in a graphical desktop session, or headless with: xvfb-run key-converter" \
    env DISPLAY=":$free_display"
expect_failed_start "no Wayland compositor" "no Wayland compositor answers at WAYLAND_DISPLAY=gone" \
    env -u DISPLAY WAYLAND_DISPLAY=gone
# A Wayland session where Qt has no Wayland plugin: a copy of the program
# whose qt.conf offers Qt's X11 plugin alone.
bare=$(mktemp -d)
cp "$KEY_CONVERTER" "$bare/"
mkdir -p "$bare/plugins/platforms"
ln -s "$(ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so | head -n1)" "$bare/plugins/platforms/"
printf '[Paths]\nPlugins=%s/plugins\n' "$bare" >"$bare/qt.conf"
KEY_CONVERTER="$bare/key-converter" expect_failed_start "Wayland session without Qt's Wayland support" \
    "sudo apt-get install qt6-wayland" env -u DISPLAY WAYLAND_DISPLAY=wayland-0
rm -rf "$bare"

# Qt's own start-up warnings still reach the user once the window opens: a
# setting Qt cannot read is worth hearing about. (Qt 6.4 and 6.8 both warn
# of this one while QApplication starts, when the messages are held.)
start_xvfb
QT_SCALE_FACTOR_ROUNDING_POLICY=bogus start_app
grep -qF 'Unknown scale factor rounding policy: bogus' "$APP_STDERR" ||
    fail "Qt's warning about its rounding policy was lost: $(cat "$APP_STDERR")"
echo "ok - Qt's start-up warning is printed and the window opens: $(head -n1 "$APP_STDERR")"
close_app
[[ "$APP_STATUS" == 0 ]] || fail "closing the window ended with status $APP_STATUS"
stop_xvfb
rm -rf "$XDG_RUNTIME_DIR"

# Only a Latin font on offer: the program still runs, and says once which
# package brings the Chinese glyphs.
start_xvfb
fonts=$(mktemp -d)
cat >"$fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$fonts/cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$fonts/fonts.conf"
start_app
press C 转成小调 转换
expect_display "a小调" "without a Chinese font the program still works"
[[ $(wc -l <"$APP_STDERR") == 1 ]] || fail "expected one warning line, got: $(cat "$APP_STDERR")"
grep -q 'fonts-wqy-microhei' "$APP_STDERR" || fail "warning names no package: $(cat "$APP_STDERR")"
echo "ok - no Chinese font: $(cat "$APP_STDERR")"
close_app
[[ "$APP_STATUS" == 0 ]] || fail "closing the window ended with status $APP_STATUS"
rm -rf "$fonts"
echo "startup end-to-end: all passed"
