#!/usr/bin/env bash
# How the program starts in a hostile environment: no display at all, a
# display with no X server behind it, and no font that can show Chinese.
# Usage: startup_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
source "$(dirname "$0")/x_session.sh"

# Runs the program where it cannot find a display: one line, status 1, no core.
expect_no_display() {
    local what=$1
    shift
    local err status=0
    err=$(mktemp)
    (ulimit -c 0; env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" timeout 10 "$KEY_CONVERTER" 2>"$err") || status=$?
    [[ $status == 1 ]] || fail "$what: exit status $status, expected 1 ($(cat "$err"))"
    [[ $(wc -l <"$err") == 1 ]] || fail "$what: expected one line on stderr, got: $(cat "$err")"
    grep -q 'found no display' "$err" || fail "$what: unclear message: $(cat "$err")"
    grep -q 'xvfb-run key-converter' "$err" || fail "$what: does not say how to run it: $(cat "$err")"
    echo "ok - $what: $(cat "$err")"
    rm -f "$err"
}

expect_no_display "DISPLAY unset" env -u DISPLAY
free_display=99
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do
    free_display=$((free_display + 1))
done
expect_no_display "no X server at :$free_display" env DISPLAY=":$free_display"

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
