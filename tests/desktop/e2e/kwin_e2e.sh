#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program in KDE's compositor: KWin on a virtual output, with its own
# session bus and accessibility bus, asked through its scripting interface
# what it knows of each window and told what a user would do. Natively on
# Wayland: the app id, neither maximizable nor resizable, full screen on the
# whole output and back at 270x300, a 600x500 request answered with 270x300,
# minimized and restored at 270x300, the refusal dialog in KWin's own frame,
# and closing it with status 0; full screen and back also on wayland-egl.
# Through XWayland: the frame at +200+100, keys converting, the close request
# ending it with status 0.
# Usage: kwin_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
common=$(dirname "$0")/../../common/e2e
source "$common/x_session.sh"
source "$common/a11y_session.sh"
for tool in kwin_wayland Xwayland gdbus xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
# (KWin 5's decorations are kdecoration2 plugins, KWin 6's kdecoration3.)
[[ -n "$(compgen -G '/usr/lib/*/qt*/plugins/org.kde.kdecoration[0-9]/*breeze*.so')" ]] ||
    fail "kwin-style-breeze is not installed"
start_compositor_session
# kwin_wayland carries a file capability, which a plain process may not take
# up: a copy of it runs without.
cp /usr/bin/kwin_wayland "$XDG_RUNTIME_DIR/kwin_wayland"
socket=key-converter-kwin
log="$XDG_RUNTIME_DIR/kwin.log"
KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES="kwin_scripting=true" \
    "$XDG_RUNTIME_DIR/kwin_wayland" --virtual --xwayland --width 1024 --height 768 \
    --socket "$socket" >"$log" 2>&1 &
KWIN_PID=$!
STARTED_PIDS+=("$KWIN_PID")

kwin_ready() {
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]] &&
        gdbus introspect --session --dest org.kde.KWin --object-path /Scripting >/dev/null
}
kwin_log() { tail -n 5 "$log"; }
wait_for --within 30 --detail kwin_log "KWin did not start" kwin_ready

# Runs a KWin script; what it prints comes back. Each has a name of its own,
# counted in a file (it runs in subshells too), and says when it has ended, so
# a script that prints nothing is not waited on. (KWin 5 runs a loaded script
# at /N, KWin 6 at /Scripting/ScriptN.)
kwin_script() {
    local scripts id file
    scripts=$(($(cat "$XDG_RUNTIME_DIR/scripts" 2>/dev/null || echo 0) + 1))
    echo "$scripts" >"$XDG_RUNTIME_DIR/scripts"
    file="$XDG_RUNTIME_DIR/script$scripts.js"
    printf 'function say(text) { print("KC%s " + text); }\n%s\nprint("KC%s. ended");\n' \
        "$scripts" "$1" "$scripts" >"$file"
    id=$(gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$file" "script$scripts" | grep -oP '\d+')
    gdbus call --session --dest org.kde.KWin --object-path "/Scripting/Script$id" \
        --method org.kde.kwin.Script.run >/dev/null 2>&1 ||
        gdbus call --session --dest org.kde.KWin --object-path "/$id" \
            --method org.kde.kwin.Script.run >/dev/null || fail "KWin did not run a script"
    succeeds_within 10 grep -q "KC$scripts\. ended\|script$scripts.js.*error" "$log" || true
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.unloadScript "script$scripts" >/dev/null || true
    grep -oP "KC$scripts \K.*" "$log" || true
}
# Every window titled $1 (all windows where none is given): "CLASS|TITLE|
# maximizable|resizable|full screen|frame X Y W H|client W H|decorated|minimized".
windows_js='var all = workspace.windowList ? workspace.windowList() : workspace.clientList();
function titled(title) { return all.filter(function (w) { return !title || w.caption == title; }); }'
windows() {
    kwin_script "$windows_js
titled('${1:-}').forEach(function (w) {
    var f = w.frameGeometry, b = w.bufferGeometry;
    say([w.resourceClass, w.caption, w.maximizable, w.resizeable, w.fullScreen,
         [f.x, f.y, f.width, f.height].join(' '), [b.width, b.height].join(' '),
         !w.noBorder, w.minimized].join('|'));
});"
}
# Does something to the window titled $1: a script statement on w.
to_window() { kwin_script "$windows_js titled('$1').forEach(function (w) { $2; });" >/dev/null; }
field() { cut -d'|' -f"$1" <<<"$(windows "$2")"; }

# 1. Native Wayland.
WAYLAND_DISPLAY=$socket "$KEY_CONVERTER" 2>"$XDG_RUNTIME_DIR/program.log" &
APP_PID=$!
has_window() { [[ -n "$(windows "$1")" ]]; }
program_log() { cat "$XDG_RUNTIME_DIR/program.log"; }
wait_for --within 60 --detail program_log "no window appeared in KWin" has_window 大小调转换器
main=$(windows 大小调转换器)
IFS='|' read -r class _ maximizable resizable _ _ client decorated _ <<<"$main"
[[ "$class" == "$APP_ID" ]] || fail "KWin knows the window as $class, not $APP_ID"
[[ "$maximizable" == false && "$resizable" == false ]] ||
    fail "KWin may maximize ($maximizable) or resize ($resizable) the window"
[[ "$client" == "270 300" && "$decorated" == true ]] || fail "the window in KWin: $main"
echo "ok - native Wayland in KWin: app id $APP_ID, 270x300 in KWin's frame, neither maximizable nor resizable"

output=$(kwin_script 'say([workspace.virtualScreenSize.width, workspace.virtualScreenSize.height].join(" "));')
to_window 大小调转换器 'w.fullScreen = true'
full() { [[ "$(field 6 大小调转换器)" == "0 0 $output" ]]; }
main_window() { windows 大小调转换器; }
wait_for --detail main_window "made full screen, the window is not the whole output ($output)" full
echo "ok - full screen, the window takes the whole output: $output"
to_window 大小调转换器 'w.fullScreen = false'
back() { [[ "$(field 7 大小调转换器)" == "270 300" && "$(field 5 大小调转换器)" == false ]]; }
wait_for --detail main_window "back from full screen, the window is not 270x300" back
echo "ok - back from full screen: 270x300"

# Minimized and restored, it comes back at its fixed size.
to_window 大小调转换器 'w.minimized = true'
minimized() { [[ "$(field 9 大小调转换器)" == true ]]; }
wait_for --detail main_window "the window was not minimized" minimized
to_window 大小调转换器 'w.minimized = false'
restored() { [[ "$(field 9 大小调转换器)" == false && "$(field 7 大小调转换器)" == "270 300" ]]; }
wait_for --detail main_window "restored, the window is not 270x300" restored
echo "ok - minimized and restored: 270x300"

frame=$(field 6 大小调转换器)
to_window 大小调转换器 'w.frameGeometry = {x: 100, y: 100, width: 600, height: 500}'
# A window that took the size would show it within a second.
sleep 1
[[ "$(field 7 大小调转换器)" == "270 300" ]] ||
    fail "asked for a 600x500 frame, the window is $(windows 大小调转换器)"
kill -0 "$APP_PID" 2>/dev/null || fail "the 600x500 request ended the program"
echo "ok - a 600x500 request leaves it at 270x300 (frame $frame)"

read_program --press 转成大调 转成大调 >/dev/null
wait_for "the refusal brought no dialog" has_window 错误
IFS='|' read -r _ _ _ _ _ dialog_frame dialog_client decorated _ <<<"$(windows 错误)"
read -r _ _ _ frame_h <<<"$dialog_frame"
read -r _ client_h <<<"$dialog_client"
[[ "$decorated" == true ]] && ((frame_h > client_h)) ||
    fail "the dialog is not in KWin's own frame: $(windows 错误)"
echo "ok - the refusal dialog in KWin's frame: frame $dialog_frame around $dialog_client"
read_program --press 确定 >/dev/null
expect_read "display 转成大调" "the refused press kept the text"
to_window 大小调转换器 'w.closeWindow()'
expect_end "KWin's close" "$XDG_RUNTIME_DIR/program.log"
echo "ok - KWin's close ends the program with status 0"

# 2. Wayland by another of its platform names: full screen and back as well.
QT_QPA_PLATFORM=wayland-egl WAYLAND_DISPLAY=$socket "$KEY_CONVERTER" 2>"$XDG_RUNTIME_DIR/program.log" &
APP_PID=$!
wait_for --within 60 --detail program_log "QT_QPA_PLATFORM=wayland-egl: no window appeared" has_window 大小调转换器
to_window 大小调转换器 'w.fullScreen = true'
wait_for --detail main_window "QT_QPA_PLATFORM=wayland-egl, made full screen, the window is not the whole output" full
to_window 大小调转换器 'w.fullScreen = false'
wait_for --detail main_window "QT_QPA_PLATFORM=wayland-egl, back from full screen, the window is not 270x300" back
echo "ok - QT_QPA_PLATFORM=wayland-egl: full screen on the whole output and back at 270x300"
to_window 大小调转换器 'w.closeWindow()'
expect_end "KWin's close on wayland-egl" "$XDG_RUNTIME_DIR/program.log"
echo "ok - KWin's close on wayland-egl ends the program with status 0"

# 3. Through XWayland, which the program chooses where both are offered.
# KWin listens for X clients itself and starts Xwayland when one comes: its
# display is the X socket KWin holds open.
x_display() {
    local inode
    for inode in $(ls -l "/proc/$KWIN_PID/fd" 2>/dev/null | grep -oP 'socket:\[\K[0-9]+'); do
        awk -v inode="$inode" '$7 == inode && $8 ~ /\.X11-unix\/X[0-9]+$/ { sub(/.*X/, ":", $8); print $8 }' /proc/net/unix
    done | head -n1
}
DISPLAY=$(x_display)
[[ -n "$DISPLAY" ]] || fail "KWin offers no X display"
export DISPLAY
xauthority=$(compgen -G "$XDG_RUNTIME_DIR/xauth_*" | head -n1) && export XAUTHORITY="$xauthority"
WAYLAND_DISPLAY=$socket start_app
[[ "$(field 6 大小调转换器)" == "200 100 "* ]] ||
    fail "through XWayland the frame is at $(field 6 大小调转换器), not +200+100"
echo "ok - through XWayland, the frame at +200+100"
xdotool windowactivate --sync "$WINDOW" 2>/dev/null || xdotool windowfocus --sync "$WINDOW"
xdotool key --delay 250 e Down Return
sleep 0.3
# Xwayland 24 hands a test tool's XTEST input to the compositor through
# libei, and KWin 6.7 takes none of it (nor synthetic events): there the same
# buttons are pressed through the accessibility tree.
if ! grep -qx "display c小调" <<<"$(read_program)" && grep -q '^\[xwayland ei\]' "$log"; then
    read_program --press "音名 E" 转成小调 转换 >/dev/null
    expect_read "display c小调" "E, 转成小调, 转换 through XWayland (pressed through the accessibility tree: this KWin takes no XTEST input)"
else
    expect_read "display c小调" "keys E, Down, Return through XWayland"
fi
close_app "the close request"
echo "ok - the close request through XWayland ends the program with status 0"
echo "KWin end-to-end: all passed"
