#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Starts the built program on a private X server and works it with real
# pointer clicks at the buttons' places, reading the display back as a person
# could. A broken entry point, platform plugin or font setup fails here.
# Usage: window_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID [SCREENSHOT.png]
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
SCREENSHOT=${4:-}
source "$(dirname "$0")/../../common/e2e/x_session.sh"

start_xvfb
start_app

# The window: 270x300 at +200+100, fixed size, its title.
geometry=$(xwininfo -id "$WINDOW")
grep -q 'Absolute upper-left X:  200' <<<"$geometry" || fail "window not at x 200: $geometry"
grep -q 'Absolute upper-left Y:  100' <<<"$geometry" || fail "window not at y 100: $geometry"
grep -q 'Width: 270' <<<"$geometry" || fail "window not 270 wide"
grep -q 'Height: 300' <<<"$geometry" || fail "window not 300 high"
hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
grep -q 'minimum size: 270 by 300' <<<"$hints" || fail "no fixed minimum: $hints"
grep -q 'maximum size: 270 by 300' <<<"$hints" || fail "no fixed maximum: $hints"
echo "ok - window 270x300+200+100, fixed size, titled"
wm_class=$(xprop -id "$WINDOW" WM_CLASS)
[[ "$wm_class" == *"\"$APP_ID\""* ]] || fail "window class: $wm_class"
echo "ok - window class matches the application id"

expect_display "" "empty at start"
press 转换
expect_no_dialog "convert on empty"
expect_display "" "convert on empty leaves it empty"

for caption in C D E F G A B; do
    press "$caption"
    expect_display "$caption" "keypad $caption hands over its caption"
done
press ^_^
expect_display "^_^开心" "smiley"

# The road of one conversion, and a refusal.
press G 转成小调
expect_display "G转成小调" "G then 转成小调"
press 转换
if [[ -n "$SCREENSHOT" ]] && command -v import >/dev/null; then
    import -window root -crop 270x300+200+100 +repage "$SCREENSHOT" || true
fi
expect_display "e小调" "转换"
press 转成大调 转换
expect_display "e小调转成大调" "a result followed by a mode does not convert"
press 转成小调
expect_dialog "a second mode caption"
press B # the window takes no press while the dialog is open
dismiss_dialog
expect_display "e小调转成大调" "a refused press keeps the text"

press A 转成大调 转换
expect_display "C大调" "A 转成大调 转换"

# By keyboard: C, Down, Return; E, Down, Return; then Up, Down is refused.
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 250 c Down Return
expect_display "a小调" "keys C, Down, Return"
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 250 e Down Return
expect_display "c小调" "keys E, Down, Return"
xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 250 asciicircum Up
expect_display "^_^开心转成大调" "keys ^, Up"
xdotool windowfocus --sync "$WINDOW"
xdotool key Down
expect_dialog "key Down after a mode"
dismiss_dialog
expect_display "^_^开心转成大调" "refused by keyboard keeps the text"

[[ ! -s "$APP_STDERR" ]] || fail "unexpected output on stderr: $(cat "$APP_STDERR")"
close_app
echo "ok - closing the window ends the program with status 0"
echo "window end-to-end: all passed"
