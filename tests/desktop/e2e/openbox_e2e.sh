#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program under a real window manager (openbox on a private Xvfb): its
# frame at +200+100 around a fixed 270x300 client, keys that work the moment
# it maps, a transient modal dialog, its icon, and the manager's own close.
# Usage: openbox_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
source "$(dirname "$0")/../../common/e2e/x_session.sh"
command -v openbox >/dev/null || fail "openbox is not installed"

start_xvfb
# openbox's own key bindings (Alt+F4 among them), but none of the desktop's
# autostart programs.
mkdir -p "$XDG_RUNTIME_DIR/config/openbox"
cp /etc/xdg/openbox/rc.xml "$XDG_RUNTIME_DIR/config/openbox/"
XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/config" XDG_CONFIG_DIRS="$XDG_RUNTIME_DIR/config" \
    openbox --sm-disable --config-file "$XDG_RUNTIME_DIR/config/openbox/rc.xml" \
    >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 &
STARTED_PIDS+=("$!")
wm_running() { [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]; }
openbox_log() { cat "$XDG_RUNTIME_DIR/openbox.log"; }
wait_for --detail openbox_log "openbox did not start" wm_running

start_app
# Typed at once, before anything else touches the window: the window manager
# must have given it the focus as it mapped.
xdotool key --delay 100 e Down Return

# The frame is the client's parent under openbox.
client=$(xwininfo -id "$WINDOW")
frame_id=$(xwininfo -children -id "$WINDOW" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
frame=$(xwininfo -id "$frame_id")
absolute() { sed -n "s/^  Absolute upper-left $1: *\(-\?[0-9]*\)/\1/p" <<<"$2"; }
[[ "$(absolute X "$frame") $(absolute Y "$frame")" == "200 100" ]] ||
    fail "frame at $(absolute X "$frame"),$(absolute Y "$frame"), expected 200,100"
grep -q 'Width: 270' <<<"$client" && grep -q 'Height: 300' <<<"$client" || fail "client not 270x300: $client"
ORIGIN_X=$(absolute X "$client")
ORIGIN_Y=$(absolute Y "$client")
echo "ok - frame at +200+100, client 270x300 at +$ORIGIN_X+$ORIGIN_Y"
expect_display "c小调" "keys typed right after the window mapped"

# The icon is the program's own (openbox puts a default one on windows that
# bring none): _NET_WM_ICON holds the width, the height, then ARGB pixels, and
# the left of the picture's middle row is the blue tile.
xprop -id "$WINDOW" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' >"$XDG_RUNTIME_DIR/icon"
width=$(sed -n 1p "$XDG_RUNTIME_DIR/icon")
height=$(sed -n 2p "$XDG_RUNTIME_DIR/icon")
[[ "$width" =~ ^[0-9]+$ ]] && ((width >= 32 && height >= 32)) || fail "no window icon of 32 px or more"
pixel=$(sed -n "$((3 + height / 2 * width + width / 6))p" "$XDG_RUNTIME_DIR/icon")
red=$(((pixel >> 16) & 255))
blue=$((pixel & 255))
((blue > red + 60)) || fail "the window icon is not the program's (pixel $(printf '%08x' "$pixel"))"
echo "ok - the window carries the program's icon, ${width}x$height"

# The refusal dialog: transient for the window, modal, and it keeps the text.
press 转成大调 转成小调
expect_dialog "a second mode caption under openbox"
transient=$(xprop -id "$DIALOG" WM_TRANSIENT_FOR)
[[ "$transient" == *"$(printf '0x%x' "$WINDOW")"* ]] || fail "dialog not transient for the window: $transient"
[[ "$(xprop -id "$DIALOG" _NET_WM_STATE)" == *_NET_WM_STATE_MODAL* ]] || fail "dialog not modal"
echo "ok - the dialog is transient for the window and modal"
# What the dialog asks every window manager for (Motif hints: flags, the
# functions, the decorations): a title, a border and a close control, never
# minimize or maximize (a minimized modal dialog would leave the window
# blocked). openbox itself keeps its own buttons on every window.
read -r _ functions decorations _ < <(xprop -id "$DIALOG" _MOTIF_WM_HINTS | sed 's/^[^=]*= //; s/,//g')
[[ -n "${functions:-}" ]] || fail "the dialog sets no Motif hints"
((functions & 0x20)) || fail "the dialog asks for no close function: $functions"
((!(functions & 0x18) && !(decorations & 0x60))) ||
    fail "the dialog asks for minimize or maximize: functions $functions, decorations $decorations"
echo "ok - the dialog asks the window manager for no minimize or maximize"
dismiss_dialog
expect_display "c小调转成大调" "the refused press kept the text"

# Closed as a person closes it: openbox's own Alt+F4.
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+F4
wait_app
[[ "$APP_STATUS" == 0 ]] || fail "closing through openbox ended with status $APP_STATUS"
echo "ok - openbox's close ends the program with status 0"
echo "openbox end-to-end: all passed"
