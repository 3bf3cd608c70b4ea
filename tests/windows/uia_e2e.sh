#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# What a Windows screen reader meets, under Wine's UI Automation: the zip's
# program runs on a private X display with a private WINEPREFIX, and a small
# UI Automation client (uia_walk.exe, built with MinGW-w64) walks its
# window's tree (Wine 10 has no tree walker: there it finds every element
# below the window at once) and reads the names that AT-SPI reads on Linux:
# the window 大小调转换器, the display 调名显示, the note buttons, 笑脸, the
# mode buttons and 转换. A client that freezes (Wine 8's uiautomationcore
# froze walking into the children) fails after a minute, with a backtrace of
# every Wine thread (winedbg) kept for the reason.
# Usage: uia_e2e.sh ZIP UIA_WALK_EXE
ZIP=$1
WALK=$2
here=$(dirname "$0")
source "$here/../common/e2e/x_session.sh"
for tool in wine winedbg unzip xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
echo "wine: $(wine --version)"
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[[ -f "$cjk_font" ]] || fail "fonts-wqy-microhei is not installed"
start_xvfb
export WINEPREFIX=$XDG_RUNTIME_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
CLEANUP_STEPS+=('wineserver -k 2>/dev/null || true')
# (With TMPDIR set, Debian 13's Wine aborts: "free(): invalid pointer".)
trace=${TMPDIR:-/tmp}/uia_e2e-backtrace.txt
unset TMPDIR
timeout 180 wine wineboot --init >"$XDG_RUNTIME_DIR/wineboot.out" 2>&1 ||
    fail "wineboot did not make the prefix: $(tail -n 5 "$XDG_RUNTIME_DIR/wineboot.out")"
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$cjk_font" "$WINEPREFIX/drive_c/windows/Fonts/"
unzip -q "$ZIP" -d "$XDG_RUNTIME_DIR/unpacked"
exe=$(find "$XDG_RUNTIME_DIR/unpacked" -name key-converter.exe | head -1)
wine "$exe" >"$XDG_RUNTIME_DIR/app.out" 2>&1 &
APP_PID=$!
found() { xdotool search --name '^大小调转换器$' >/dev/null 2>&1; }
wait_for --within 60 "no window titled 大小调转换器 under Wine" found
sleep 1
status=0
timeout 60 wine "$WALK" 大小调转换器 >"$XDG_RUNTIME_DIR/walk.out" 2>&1 || status=$?
tr -d '\r' <"$XDG_RUNTIME_DIR/walk.out" | sed 's/^/uia: /'
if ((status == 124)); then
    timeout 60 winedbg --command "bt all" >"$trace" 2>&1 || true
    fail "the UI Automation client froze walking the tree, after: $(tr -d '\r' <"$XDG_RUNTIME_DIR/walk.out" | tail -2 | tr '\n' ' ') (every thread's backtrace: $trace)"
fi
((status == 0)) || fail "the UI Automation client ended with status $status"
names=$(tr -d '\r' <"$XDG_RUNTIME_DIR/walk.out" | awk '/^[0-9]+ [0-9]+ / { $1 = ""; $2 = ""; sub(/^  /, ""); print }')
missing=()
for name in 大小调转换器 调名显示 "音名 C" "音名 D" "音名 E" "音名 F" "音名 G" "音名 A" "音名 B" 笑脸 转成大调 转成小调 转换; do
    grep -qxF "$name" <<<"$names" || missing+=("$name")
done
((${#missing[@]} == 0)) || fail "UI Automation does not name: ${missing[*]}"
echo "ok - UI Automation under $(wine --version): the window and its $(($(wc -l <<<"$names") - 1)) elements, each named as AT-SPI names it"
kill "$APP_PID" 2>/dev/null || true
