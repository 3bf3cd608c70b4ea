#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The Windows build as a Windows user meets it, under Wine on a private X
# display with a private WINEPREFIX (its fonts as any Windows has: a CJK font
# in windows\Fonts; its version Windows 11, build 22631, as Qt reads it):
# - the .exe's properties (FileDescription 大小调转换器, read back as UTF-16)
#   and its manifest (asInvoker, Windows 10 and 11, per-monitor-v2 DPI), and
#   the installer's manifest asking for no elevation;
# - the zip's program opens its window at +200+100, C, Down, Return shows
#   a小调 (read back through the clipboard, which Wine hands to X), a second
#   mode button brings the dialog titled 错误, P plays both keys through
#   Wine's audio to a private PulseAudio null sink (recorded, eight sounds at
#   their pitches), Escape during a play fades it out with no click
#   (recorded), the tooltip shows the staff with its music symbols drawn in
#   the bundled FreeSerif (a screenshot), and closing ends it with status 0;
# - Windows' dark setting followed: AppsUseLightTheme 0 a dark window, 1 a
#   light one (screenshots, pixels checked);
# - the installer, silent and per user: the files under LOCALAPPDATA, nothing
#   for all users, the HKCU entry with EstimatedSize, the Start menu entry
#   starting in the program's folder, the installed program runs, and the
#   silent uninstaller removes all of it;
# - an upgrade over a running older copy either fails, saying why, or closes
#   the copy and leaves every file new: never success with old files;
# - the installer's own pages, clicked through (screenshots);
# - at Windows' 150 % the window grows by half and still converts.
# Wine's exit status says little (it is 0 when it could not run a program at
# all): every check looks at the window, the sound or the files.
# Screenshots are kept in $KEYCONV_SCREENSHOTS (default /tmp/wine_e2e-screenshots).
# Usage: wine_e2e.sh ZIP SETUP_EXE X_CLOSE_WINDOW
ZIP=$1
SETUP=$2
X_CLOSE_WINDOW=$3
here=$(dirname "$0")
common=$here/../common/e2e
source "$common/x_session.sh"
source "$common/sound_session.sh"
for tool in wine xdotool xclip xwininfo unzip pulseaudio parec import makensis; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -f "$ZIP" && -f "$SETUP" ]] || fail "no Windows build: run scripts/windows.sh first"
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[[ -f "$cjk_font" ]] || fail "fonts-wqy-microhei is not installed"

reads() { /usr/bin/python3 "$here/wine_reads.py" "$@"; }
/usr/bin/python3 -c 'import pefile, PIL, numpy' 2>/dev/null || fail "python3-pefile, python3-pil or python3-numpy is not installed"
SHOTS=${KEYCONV_SCREENSHOTS:-/tmp/wine_e2e-screenshots}
rm -rf "$SHOTS"
mkdir -p "$SHOTS"

c_then_a=(261.626:0.22 329.628:0.22 391.995:0.22 261.626+329.628+391.995:0.6
    220.000:0.22 261.626:0.22 329.628:0.22 220.000+261.626+329.628:0.6)

# Every check that passed, for the closing count.
CHECKS=0
ok() {
    echo "ok - $*"
    CHECKS=$((CHECKS + 1))
}

start_xvfb
# Only the fonts a Windows has: Wine's own, and the prefix's. (Through
# fontconfig Wine offers this machine's fonts too, FreeSerif among them,
# which would stand in for a bundled font the program failed to load.)
printf '<?xml version="1.0"?>\n<fontconfig><cachedir>%s/fontconfig</cachedir></fontconfig>\n' \
    "$XDG_RUNTIME_DIR" >"$XDG_RUNTIME_DIR/fonts.conf"
export FONTCONFIG_FILE=$XDG_RUNTIME_DIR/fonts.conf
export WINEPREFIX=$XDG_RUNTIME_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
CLEANUP_STEPS+=('wineserver -k 2>/dev/null || true')
timeout 180 wine wineboot --init >/dev/null 2>&1 || fail "wineboot did not make the prefix"
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$cjk_font" "$WINEPREFIX/drive_c/windows/Fonts/"
# The fonts a Chinese Windows has by name, which Chinese dialogs ask for
# (NSIS's Chinese pages ask for 宋体), stand for the prefix's Chinese font.
for face in SimSun 宋体 NSimSun "Microsoft YaHei"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$face" \
        /t REG_SZ /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1 || fail "cannot set a font for $face"
done
# A fresh prefix says Windows 7; Qt 6.8 takes Windows 11's style and follows
# the dark setting from Windows 10 on. Wine 8 offers no Windows 11, but takes
# the version in the registry when none is set for it (its CurrentVersion
# string, where Windows itself keeps "6.3" and the numbers beside it).
nt='HKLM\Software\Microsoft\Windows NT\CurrentVersion'
wine reg delete 'HKCU\Software\Wine' /v Version /f >/dev/null 2>&1 || true
for value in "CurrentMajorVersionNumber REG_DWORD 10" "CurrentMinorVersionNumber REG_DWORD 0" \
    "CurrentVersion REG_SZ 10.0" "CurrentBuild REG_SZ 22631" "CurrentBuildNumber REG_SZ 22631" \
    "ProductName REG_SZ Windows 11 Pro" "CSDVersion REG_SZ "; do
    read -r name type data <<<"$value"
    wine reg add "$nt" /v "$name" /t "$type" /d "$data" /f >/dev/null 2>&1 || fail "cannot set $name in the prefix"
done
wineserver -w
windows=$(wine cmd /c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9]*\.[0-9]*\.[0-9]*' || true)
[[ "$windows" == 10.0.22631 ]] || fail "the prefix says Windows '$windows', not 10.0.22631"
ok "the prefix is Windows 11: version $windows"
# Windows' app colours: 1 light, 0 dark.
theme() {
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
        /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1 || fail "cannot set AppsUseLightTheme"
    wineserver -w
}
theme 1
start_sound_server pulseaudio

# 0. What Explorer's Properties show of the program, and its manifest.
exe_in_zip=$(unzip -Z1 "$ZIP" | grep '/key-converter.exe$')
unzip -q -o "$ZIP" "$exe_in_zip" -d "$XDG_RUNTIME_DIR/properties"
properties=$(reads properties "$XDG_RUNTIME_DIR/properties/$exe_in_zip")
echo "$properties" | sed 's/^/the .exe: /'
for expected in "FileDescription=大小调转换器" "ProductName=大小调转换器 (key-converter)" \
    "LegalCopyright=© 2026 The key-converter authors, MIT licence"; do
    grep -qxF "$expected" <<<"$properties" || fail "the .exe's properties lack '$expected'"
done
ok "the .exe's properties: FileDescription 大小调转换器, the product name and © read right"
manifest=$(reads manifest "$XDG_RUNTIME_DIR/properties/$exe_in_zip") || fail "the .exe has no manifest"
for expected in executionLevel=asInvoker "supportedOS={8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" \
    dpiAwareness=PerMonitorV2; do
    grep -qxF "$expected" <<<"$manifest" || fail "the .exe's manifest lacks $expected: $manifest"
done
ok "the .exe's manifest: asInvoker, Windows 10 and 11, per-monitor-v2 DPI awareness"
setup_manifest=$(reads manifest "$SETUP") || fail "setup.exe has no manifest"
grep -qxF executionLevel=asInvoker <<<"$setup_manifest" ||
    fail "setup.exe's manifest asks for elevation: $(grep executionLevel <<<"$setup_manifest")"
ok "setup.exe's manifest asks for no elevation (asInvoker)"

# Starts a Windows program and waits for its window; sets WINDOW and APP_PID.
start_windows_app() {
    APP_OUT=$XDG_RUNTIME_DIR/app.out
    wine "$1" >"$APP_OUT" 2>&1 &
    APP_PID=$!
    found() { WINDOW=$(xdotool search --name '^大小调转换器$' 2>/dev/null | head -1) && [[ -n $WINDOW ]]; }
    said() { echo "it said: $(cat "$APP_OUT")"; }
    wait_for --within 60 --detail said "no window titled 大小调转换器 under Wine" found
    sleep 1 # the first paint
}
# The window's place and size: "X Y WIDTH HEIGHT".
window_geometry() {
    xwininfo -id "$WINDOW" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
             /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
keys() { xdotool windowfocus --sync "$WINDOW" key --delay 150 "$@"; }
# A screenshot of the window, kept: NAME.png in $SHOTS.
screenshot() {
    import -window "$WINDOW" "$SHOTS/$1.png" || fail "no screenshot of the window"
}
# The window's colours, as the eye sees them: the window's own (below the
# keys), the band behind the display, and the display's text.
window_colours() {
    local shot=$SHOTS/$1.png
    read -r WINDOW_COLOUR WINDOW_LIGHT < <(reads colour "$shot" 6 $((height - 6)))
    read -r BAND_COLOUR BAND_LIGHT < <(reads colour "$shot" 3 $((height / 12)))
}
shown() {
    keys ctrl+a ctrl+c
    sleep 0.3
    xclip -selection clipboard -o 2>/dev/null
}
# Presses KEYS and expects the display to hold TEXT. Usage: expect_shown WHAT TEXT KEYS...
expect_shown() {
    local what=$1 text=$2 got
    shift 2
    keys "$@"
    got=$(shown)
    [[ "$got" == "$text" ]] || fail "$what: the display holds '$got', not '$text'"
    ok "$what: $text (through the clipboard)"
}
close_windows_app() {
    "$X_CLOSE_WINDOW" "$WINDOW"
    ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
    wait_for --within 20 "$1: the program did not end once its window was closed" ended
    local status=0
    wait "$APP_PID" || status=$?
    ((status == 0)) || fail "$1: the program ended with status $status: $(cat "$APP_OUT")"
    ok "$1: closing the window ends it with status 0"
}

# 1. The zip's folder, unpacked anywhere, runs as it is.
unzip -q "$ZIP" -d "$XDG_RUNTIME_DIR/unpacked"
exe=$(find "$XDG_RUNTIME_DIR/unpacked" -name key-converter.exe | head -1)
start_windows_app "$exe"
read -r x y width height < <(window_geometry)
echo "the window: ${width}x${height} at +$x+$y"
# Placed at +200+100 as a Windows frame is: the client area below its
# caption. At least the design's 270x300, grown in proportion for the font.
((x == 200 && y >= 100 && y <= 140)) || fail "the window is at +$x+$y, not at +200+100 (and its caption)"
((width >= 270 && height >= 300)) || fail "the window is ${width}x${height}, smaller than 270x300"
awk -v w="$width" -v h="$height" 'BEGIN { r = w / h; exit !(r > 0.88 && r < 0.92) }' ||
    fail "the window is ${width}x${height}, not in the design's proportion 270:300"
ok "the window at +200+100 (client at +$x+$y), ${width}x${height}"
expect_shown "C, Down, Return" "a小调" c Down Return
keys Up Down
dialog() { xdotool search --name '^错误$' >/dev/null 2>&1; }
wait_for "a second mode key brought no dialog titled 错误" dialog
ok "a second mode key: the dialog titled 错误"
xdotool key Return
gone() { ! dialog; }
wait_for "Return did not close the dialog" gone
got=$(shown)
[[ "$got" == "a小调转成大调" ]] || fail "after the refusal the display holds '$got'"
ok "the refusal kept the display: $got"
keys c Down Return

# 2. P plays both keys through Wine's audio. Wine's path converts the
# samples, so it is heard as music; a busy machine can starve Wine's audio
# thread for a moment, so a listening that finds anything wrong is made
# again, up to three in all.
for try in 1 2 3; do
    start_recording "$XDG_RUNTIME_DIR/heard.raw"
    xdotool windowfocus --sync "$WINDOW"
    pressed=$(($(stat -c %s "$XDG_RUNTIME_DIR/heard.raw") / 2))
    xdotool key p
    sleep 5
    stop_recording
    analysis=$(/usr/bin/python3 "$here/../sound/e2e/analyze_sound.py" "$XDG_RUNTIME_DIR/heard.raw" \
        /dev/null music "$pressed" -1 0 "${c_then_a[@]}") && break
    cp "$XDG_RUNTIME_DIR/heard.raw" "${TMPDIR:-/tmp}/wine_e2e-sound-$try.raw"
    echo "- P under Wine, listening $try (kept: ${TMPDIR:-/tmp}/wine_e2e-sound-$try.raw): $(grep '^FAIL' <<<"$analysis" | tr '\n' ' ')"
    ((try < 3)) || fail "P under Wine: not C major then A minor in three listenings:
$analysis"
done
sed 's/^/P under Wine: /' <<<"$analysis"
ok "P under Wine plays C major, then A minor"

# 3. Escape during a play: the sound fades out over 15 ms, with no click, and
# is silent. Pressed in the C major chord (0.66 s to 1.26 s into the phrase);
# a listening where the key fell where the phrase was quiet, or the server's
# silence took the fade, is made again, up to three in all: the program's
# missing fade is missing every time.
for try in 1 2 3; do
    start_recording "$XDG_RUNTIME_DIR/stopped.raw"
    xdotool windowfocus --sync "$WINDOW"
    xdotool key p
    sleep 0.95
    escaped=$(($(stat -c %s "$XDG_RUNTIME_DIR/stopped.raw") / 2))
    xdotool key Escape
    sleep 1.5
    stop_recording
    status=0
    analysis=$(/usr/bin/python3 "$here/../sound/e2e/analyze_sound.py" "$XDG_RUNTIME_DIR/stopped.raw" \
        /dev/null fadeout 0 "$escaped" 500) || status=$?
    ((status == 0)) && break
    cp "$XDG_RUNTIME_DIR/stopped.raw" "${TMPDIR:-/tmp}/wine_e2e-escape-$try.raw"
    echo "- Escape under Wine, listening $try (kept: ${TMPDIR:-/tmp}/wine_e2e-escape-$try.raw): $(grep -E '^(FAIL|DISTURBED|LATE)' <<<"$analysis" | tr '\n' ' ')"
    ((try < 3)) || fail "Escape under Wine: no fade heard whole in three listenings:
$analysis"
done
sed 's/^/Escape under Wine: /' <<<"$analysis"
ok "Escape during a play under Wine: the sound fades out, no click, then silence"

# 4. The tooltip: the spelled key, and the staff drawn with the bundled
# FreeSerif's music symbols (Windows has no font with them). E minor: one
# sharp. The tooltip is a window of its own; its picture is read from a
# screenshot of it.
expect_shown "G, Down, Return" "e小调" g Down Return
top_windows() { xwininfo -root -children | awk '/^ +0x/ { print $1 }' | sort; }
xdotool mousemove 0 0
sleep 0.5
before=$(top_windows)
read -r x y _ _ < <(window_geometry)
# (Qt shows a tooltip where the pointer rests after moving over the widget.)
xdotool mousemove $((x + width / 2)) $((y + height / 14))
sleep 0.3
xdotool mousemove $((x + width / 2 + 2)) $((y + height / 14 + 1))
tooltip() {
    local id
    for id in $(comm -13 <(echo "$before") <(top_windows)); do
        [[ "$(xwininfo -id "$id" 2>/dev/null)" == *"Map State: IsViewable"* ]] && TOOLTIP=$id && return 0
    done
    return 1
}
wait_for --within 10 "no tooltip over the display" tooltip
sleep 0.5 # its paint
import -window "$TOOLTIP" "$SHOTS/tooltip.png" || fail "no screenshot of the tooltip"
staff=$(reads staff "$SHOTS/tooltip.png") || fail "the tooltip's staff (screenshot $SHOTS/tooltip.png):
$staff"
sed 's/^/the tooltip: /' <<<"$staff"
ok "the tooltip shows the staff with its clefs, brace and sharp (FreeSerif's symbols)"
xdotool mousemove 0 0
sleep 1 # the tooltip gone, and the window drawn again where it was
screenshot light
window_colours light
echo "light: the window $WINDOW_COLOUR ($WINDOW_LIGHT), the band $BAND_COLOUR ($BAND_LIGHT)"
close_windows_app "the zip's program"

# 5. Windows' dark setting: the window dark with AppsUseLightTheme 0, and its
# own band dark too (no light slab); light with 1, as above.
awk -v w="$WINDOW_LIGHT" -v b="$BAND_LIGHT" 'BEGIN { exit !(w > 0.7 && b > 0.7) }' ||
    fail "with AppsUseLightTheme 1 the window is not light: $WINDOW_COLOUR, the band $BAND_COLOUR (see $SHOTS/light.png)"
ok "AppsUseLightTheme 1: a light window ($WINDOW_COLOUR), a light band ($BAND_COLOUR)"
theme 0
start_windows_app "$exe"
expect_shown "dark: C, Down, Return" "a小调" c Down Return
screenshot dark
window_colours dark
awk -v w="$WINDOW_LIGHT" -v b="$BAND_LIGHT" 'BEGIN { exit !(w < 0.3 && b < 0.3) }' ||
    fail "with AppsUseLightTheme 0 the window is not dark: $WINDOW_COLOUR, the band $BAND_COLOUR (see $SHOTS/dark.png)"
ok "AppsUseLightTheme 0: a dark window ($WINDOW_COLOUR), a dark band ($BAND_COLOUR)"
close_windows_app "dark"
theme 1

# 6. The installer, silent: for this user, with no administrator.
# (Where Windows keeps this user's programs and Start menu, asked of the prefix.)
windows_path() {
    local got
    got=$(wine cmd /c "echo $1" 2>&1) || fail "cmd /c echo $1 failed: $got"
    tr -d '\r' <<<"$got" | tail -n 1
}
user_dir=$(windows_path %LOCALAPPDATA%)
installed=$(winepath -u "$user_dir\\Programs\\key-converter" 2>&1) || fail "winepath: $installed"
menu=$(winepath -u "$(windows_path %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs\\大小调转换器.lnk" 2>&1) ||
    fail "winepath: $menu"
echo "this user's programs: $user_dir\\Programs; the Start menu entry: $menu"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\key-converter'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\key-converter'
# The registry value NAME of the uninstall entry (reg prints in the prefix's
# code page: only what reads the same is compared).
entry() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'; }
zip_files=$(cd "$(dirname "$exe")" && find . -type f | LC_ALL=C sort)
timeout 120 wine "$SETUP" /S >/dev/null 2>&1 || true
[[ -f "$installed/key-converter.exe" ]] || fail "setup.exe /S installed no key-converter.exe in $installed"
there=$(cd "$installed" && find . -type f ! -name uninstall.exe | LC_ALL=C sort)
[[ "$zip_files" == "$there" ]] || fail "the installed files are not the zip's: $(diff <(echo "$zip_files") <(echo "$there"))"
ok "setup.exe /S installed the $(wc -l <<<"$there") files of the zip, and the uninstaller, into $user_dir\\Programs\\key-converter"
[[ ! -e "$WINEPREFIX/drive_c/Program Files/key-converter" ]] || fail "a per-user install wrote into Program Files"
! wine reg query "$machine_key" >/dev/null 2>&1 || fail "a per-user install wrote an HKLM uninstall entry"
[[ "$(entry DisplayVersion)" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "no HKCU uninstall entry: $(wine reg query "$key" 2>&1 | head -5)"
size=$(($(entry EstimatedSize)))
files_kb=$(cd "$installed" && find . -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
((size >= files_kb * 95 / 100 && size <= files_kb * 105 / 100 + 8)) ||
    fail "EstimatedSize is $size KB, the installed files $files_kb KB"
ok "the HKCU uninstall entry, version $(entry DisplayVersion), EstimatedSize $size KB (the files: $files_kb KB); nothing for all users"
[[ -f "$menu" ]] || fail "no Start menu entry 大小调转换器 for this user"
shortcut=$(reads shortcut "$menu")
grep -qixF "workingdir=$user_dir\\Programs\\key-converter" <<<"$shortcut" ||
    fail "the Start menu entry does not start in the program's folder: $shortcut"
ok "the Start menu entry starts key-converter.exe in its folder ($(grep workingdir <<<"$shortcut"))"
start_windows_app "$user_dir\\Programs\\key-converter\\key-converter.exe"
expect_shown "the installed program: G, Down, Return" "e小调" g Down Return
close_windows_app "the installed program"
uninstall() {
    # The uninstaller starts itself again from a temporary folder and returns at once.
    wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
    removed() { [[ ! -e "$installed" && ! -e "$menu" ]] && ! wine reg query "$key" >/dev/null 2>&1; }
    wait_for --within 60 "the uninstaller left: $(find "$installed" "$menu" 2>/dev/null | head -5) $(wine reg query "$key" 2>/dev/null | head -3)" removed
}
uninstall
ok "uninstall.exe /S removed every file, the folder, the Start menu entry and the HKCU entry"

# 7. An upgrade over a running copy. The older copy: version 0.9.0, each of
# its files told apart from the new ones by bytes appended (which Windows'
# loader and the fonts' readers pass over).
old_stage=$XDG_RUNTIME_DIR/old-stage
cp -r "$(dirname "$exe")" "$old_stage"
find "$old_stage" -type f -exec sh -c 'printf "key-converter 0.9.0\n" >>"$1"' _ {} \;
"$here/../../packaging/windows/make_installer.sh" "$old_stage" 0.9.0 \
    /usr/share/nsis/Contrib/Graphics/Icons/modern-install.ico "$XDG_RUNTIME_DIR/old-setup.exe" >/dev/null ||
    fail "cannot make the older installer"
timeout 120 wine "$XDG_RUNTIME_DIR/old-setup.exe" /S >/dev/null 2>&1 || true
[[ "$(entry DisplayVersion)" == 0.9.0 ]] || fail "the older installer did not install 0.9.0"
start_windows_app "$user_dir\\Programs\\key-converter\\key-converter.exe"
old_pid=$APP_PID
status=0
timeout 120 wine "$SETUP" /S >/dev/null 2>"$XDG_RUNTIME_DIR/upgrade.err" || status=$?
said=$(tr -d '\r' <"$XDG_RUNTIME_DIR/upgrade.err" | grep 'key-converter setup:' || true)
stale=$(cd "$installed" && for file in $zip_files; do cmp -s "$file" "$(dirname "$exe")/$file" || echo "$file"; done)
if ((status != 0)); then
    [[ -n "$said" ]] || fail "the upgrade failed (status $status) without saying why"
    [[ "$(entry DisplayVersion)" == 0.9.0 ]] ||
        fail "the upgrade failed (status $status) but registered version $(entry DisplayVersion)"
    ok "an upgrade over the running copy fails with status $status, saying: $said"
    "$X_CLOSE_WINDOW" "$WINDOW"
else
    [[ -z "$stale" ]] || fail "the upgrade over a running copy exited 0 and left old files: $(head -5 <<<"$stale")"
    ! kill -0 "$old_pid" 2>/dev/null || fail "the upgrade exited 0 and the older copy runs on"
    [[ "$(entry DisplayVersion)" != 0.9.0 ]] || fail "the upgrade exited 0 and 0.9.0 is still registered"
    entries=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
        tr -d '\r' | grep -c '\\key-converter$' || true)
    ((entries == 1)) || fail "$entries uninstall entries after the upgrade"
    ok "an upgrade over the running copy closed it, and every one of the $(wc -l <<<"$zip_files") files is the new one (version $(entry DisplayVersion), one Apps entry)"
fi
wait "$old_pid" 2>/dev/null || true
uninstall

# 8. The installer's own pages, as a user clicks through them: screenshots
# (with the prefix's Chinese font), then the install they make.
wine "$SETUP" >/dev/null 2>&1 &
setup_pid=$!
page() {
    sleep 1.5
    WINDOW=$(xdotool search --onlyvisible --name '大小调转换器' 2>/dev/null | head -1)
    [[ -n "$WINDOW" ]] || fail "no installer window for the $1 page"
    screenshot "installer-$1"
    echo "the installer's $1 page: $SHOTS/installer-$1.png"
}
installer_window() { xdotool search --name '大小调转换器' >/dev/null 2>&1; }
wait_for --within 60 "the installer showed no window" installer_window
page welcome
keys Return
page folder
keys Return
installed_now() { [[ -f "$installed/uninstall.exe" ]]; }
wait_for --within 60 "the installer's pages installed nothing" installed_now
page finish
# Its box to start the program is ticked: 完成 starts it.
keys Return
ended_setup() { ! kill -0 "$setup_pid" 2>/dev/null; }
wait_for --within 20 "the installer did not end at its finish page" ended_setup
started() { WINDOW=$(xdotool search --name '^大小调转换器$' 2>/dev/null | head -1) && [[ -n $WINDOW ]]; }
wait_for --within 60 "the finish page did not start the program" started
sleep 1
expect_shown "started by the finish page: A, Up, Return" "C大调" a Up Return
"$X_CLOSE_WINDOW" "$WINDOW"
gone_window() { ! xdotool search --name '^大小调转换器$' >/dev/null 2>&1; }
wait_for --within 20 "the program the finish page started did not close" gone_window
ok "the installer's pages (welcome, folder, finish) installed it, and its finish page started it: screenshots in $SHOTS"
uninstall
# 9. At Windows' 150 % (144 dpi, which Wine takes as it starts), the window
# and everything in it grow by half, and the keys still work.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "cannot set Wine's dpi to 144"
wineserver -w
start_windows_app "$exe"
read -r _ _ large_width large_height < <(window_geometry)
((large_width * 2 >= width * 3 - 4 && large_width * 2 <= width * 3 + 4 &&
    large_height * 2 >= height * 3 - 4 && large_height * 2 <= height * 3 + 4)) ||
    fail "at 150 % the window is ${large_width}x$large_height, not half again its ${width}x$height at 100 %"
ok "at 150 %: ${large_width}x$large_height, half again its ${width}x$height"
expect_shown "at 150 %: A, Up, Return" "C大调" a Up Return
close_windows_app "at 150 %"
echo "wine end-to-end: all passed"
echo "wine: $CHECKS passed, 0 failed"
