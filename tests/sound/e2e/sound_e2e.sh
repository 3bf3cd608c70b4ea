#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program heard as a student hears it, through a real sound server on a
# private runtime directory: PulseAudio, and PipeWire with WirePlumber and its
# PulseAudio service, each playing into a null sink whose monitor parec
# records and numpy measures. C, Down, Return, then P: C major, then A minor,
# each triad rising and then together, every recording the program's own
# samples exactly (render_phrase) but for silence a busy server put in, and
# right as music (pitches, lengths, loudness); the next result, c小调, as E
# major, then C sharp minor. P held down plays once; P again starts over at
# once; Escape and a new note stop it, the sound fading out whole; the line
# below the keypad says what plays, then goes (when the phrase ends, on
# Escape, on a new note), and a screen reader's review finds nothing of it
# after; Shift+F10 opens the display's menu, whose 试听 plays; the stream
# closes after a play; on PipeWire the first sound comes within 250 ms of the
# key (on a quiet machine: as much longer as the machine is slower now).
# Then what a desktop's sound can do wrong: no server, a server with nowhere
# to play, one killed while playing, one stopped before or during a play. In
# each, the window converts at once, one line below the keypad (and to a
# screen reader) says why nothing is heard until the next result, nothing is
# heard late, and the program ends with status 0.
# Usage: sound_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID RENDER_PHRASE
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
RENDER_PHRASE=$4
here=$(dirname "$0")
common=$here/../../common/e2e
source "$common/x_session.sh"
source "$common/a11y_session.sh"
source "$common/sound_session.sh"
for tool in pulseaudio pipewire wireplumber pipewire-pulse pactl parec xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
/usr/bin/python3 -c 'import numpy' 2>/dev/null || fail "python3-numpy is not installed"
need_pyatspi

# C major, then A minor: each triad rising, then together; and for the next
# result heard, E major, then C sharp minor.
c_then_a=(261.626:0.22 329.628:0.22 391.995:0.22 261.626+329.628+391.995:0.6
    220.000:0.22 261.626:0.22 329.628:0.22 220.000+261.626+329.628:0.6)
e_then_c_sharp=(329.628:0.22 415.305:0.22 493.883:0.22 329.628+415.305+493.883:0.6
    277.183:0.22 329.628:0.22 415.305:0.22 277.183+329.628+415.305:0.6)
playing_line="label 试听：C大调 → a小调"

# What a listening expects to hear, the phrase of a result: PHRASE, the
# samples the program plays for it, and SOUNDS, as music.
hearing() {
    PHRASE=$XDG_RUNTIME_DIR/$1.raw
    case $1 in
    a小调) SOUNDS=("${c_then_a[@]}") ;;
    c小调) SOUNDS=("${e_then_c_sharp[@]}") ;;
    esac
}

# One session a case: X with its buses, the program showing a小调.
open_session() {
    start_xvfb
    start_a11y_bus
    local result
    for result in a小调 c小调; do
        "$RENDER_PHRASE" "$result" >"$XDG_RUNTIME_DIR/$result.raw" || fail "render_phrase did not render $result"
    done
    hearing a小调
}
start_converted() {
    start_app
    keys c Down Return
    expect_display "a小调" "$1: C, Down, Return"
}
keys() { xdotool windowfocus --sync "$WINDOW" key --delay 100 "$@"; }
close_session() {
    close_app "$1"
    stop_sound_server
    cleanup
    STARTED_PIDS=()
}

# How many times its own CPU time a fixed piece of work takes here now: 1 on
# a quiet machine, about 3 with two busy processes a core beside it.
slowdown() {
    local TIMEFORMAT='%R %U %S' times
    times=$({ time awk 'BEGIN { for (i = 0; i < 3000000; i++) s += i }'; } 2>&1)
    awk '{ cpu = $2 + $3; print (cpu > 0.01 ? $1 / cpu : 1) }' <<<"$times"
}

# Where the recording stands now, in samples.
recorded_at() { echo $(($(stat -c %s "$XDG_RUNTIME_DIR/heard.raw") / 2)); }

# What the user does, each setting FIRST (and SECOND) to where the recording
# stood as the keys went down: the window has the focus already.
focus() { xdotool windowfocus --sync "$WINDOW"; }
menu_shown() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qvx "$WINDOW"; }
press_p() {
    focus
    FIRST=$(recorded_at)
    xdotool key p
}
hold_p() {
    focus
    FIRST=$(recorded_at)
    xdotool keydown p
    sleep 1.5
    xdotool keyup p
}
# A second key 0.9 s in, mid-chord: a cut there, without its fade, clicks.
then_key() {
    press_p
    sleep 0.9
    SECOND=$(recorded_at)
    xdotool key "$1"
}
p_again() { then_key p; }
p_then_escape() { then_key Escape; }
# (A new note leaves E on show: back to a result first, for a listening again.)
p_then_note() {
    keys c Down Return
    then_key e
}
# Shift+F10, then Up and Return: in the display's menu, its last item, 试听.
# Without the menu, Up and Return would go to the window (转成大调, 转换)
# and nothing would play.
menu_listen() {
    focus
    xdotool key shift+F10
    # A busy machine can take a while to show the menu, and keys sent before
    # it shows go to the window. (A popup is not among the program's
    # windows on the accessibility bus: it is looked for on the display.)
    wait_for --within 10 "$server: Shift+F10 does not show the display's menu" menu_shown
    FIRST=$(recorded_at)
    xdotool key --delay 100 Up Return
}

# Records what ACTION makes the program play, and measures it against the
# program's own samples (HOW: once, again or stop; analyze_sound.py). A busy
# machine can make the server put a few milliseconds of silence in, whatever
# client plays: a listening passes when the program's samples are there
# exactly around the silence. Where the server went on with the sound changed
# after its silence (PipeWire catching up resamples), nothing can be judged;
# where the sound is right but late for the machine's load, the load may have
# changed as it played; where nothing is heard yet 2 s after the key, or the
# phrase's first 50 ms are not there exactly, or a stop's fade is silent to
# its end (a long silence of the server's there sounds as a fault of the
# program's does: a missing fade is a click, and is never excused): the
# listening is made again, up to three in all. A fault of the program's fails
# at once, or, in the phrase's start and the fade's end, in all three. PHRASE
# and SOUNDS say what is to be heard (hearing). Usage: listen WHAT HOW ACTION
listen() {
    local what=$1 how=$2 action=$3 try analysis status within
    for try in 1 2 3; do
        # 80 ms from the key to the new play, 100 to silence, on a quiet
        # machine; a busy one delays the program, the server and the recorder
        # alike.
        within=$(awk -v s="$(slowdown)" -v how="$how" \
            'BEGIN { printf "%d", (how == "again" ? 80 : 100) * (s > 1 ? s : 1) }')
        start_recording "$XDG_RUNTIME_DIR/heard.raw"
        FIRST=-1 SECOND=-1
        "$action"
        [[ -n "${DURING:-}" ]] && "$DURING"
        sleep 4
        stop_recording
        status=0
        analysis=$(/usr/bin/python3 "$here/analyze_sound.py" "$XDG_RUNTIME_DIR/heard.raw" "$PHRASE" \
            "$how" "$FIRST" "$SECOND" "$within" "${SOUNDS[@]}") || status=$?
        HEARD=$analysis
        case $status in
        0) return 0 ;;
        2)
            echo "- $what: the program's samples exactly, around the server's silences: $(grep '^UNDERRUN' <<<"$analysis" | tr '\n' ' ')"
            return 0
            ;;
        3 | 4)
            echo "- $what, listening $try: $(grep -E '^(UNDERRUN|DISTURBED|UNFOUND|UNFADED|LATE)' <<<"$analysis" | tr '\n' ' ')"
            # Nothing heard: a server that took more than a second to answer,
            # and the program, as it should, dropped the play and said so.
            if grep -q '^LATE: .*nothing heard' <<<"$analysis"; then
                UNANSWERED=$((UNANSWERED + 1))
            fi
            ;;
        *)
            # Kept for a closer look: the runtime directory goes with the session.
            cp "$XDG_RUNTIME_DIR/heard.raw" "${TMPDIR:-/tmp}/sound_e2e-fault.raw"
            fail "$what: not what the program plays (the recording: ${TMPDIR:-/tmp}/sound_e2e-fault.raw):
$analysis"
            ;;
        esac
    done
    cp "$XDG_RUNTIME_DIR/heard.raw" "${TMPDIR:-/tmp}/sound_e2e-fault.raw"
    fail "$what: in none of three listenings was the phrase heard exactly and on time: what a busy server does shows once, a fault of the program's every time (the last, ${TMPDIR:-/tmp}/sound_e2e-fault.raw: $(grep -E '^(DISTURBED|UNFOUND|UNFADED|LATE)' <<<"$analysis" | tr '\n' ' '))"
}

# While the phrase plays, the line says what is heard.
read_playing_line() {
    got=$(read_program --until "$playing_line")
    grep -qxF "$playing_line" <<<"$got" || fail "while playing, the line does not say '${playing_line#label }': $got"
}
# Nothing below the keypad, and nothing a screen reader's review finds of
# what played (the notification may hold what the display said since).
no_line() { ! grep -qE '^(label |notification (试听|没有声音))' <<<"$(read_program)"; }
no_stream() { ! pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "大小调转换器"'; }

# 1. Heard through each server.
for server in pulseaudio pipewire; do
    UNANSWERED=0
    open_session
    start_sound_server "$server"
    start_converted "$server"
    # Start-up does not pay for sound: the client library comes with the first play.
    ! grep -q libpulse "/proc/$APP_PID/maps" || fail "$server: libpulse is loaded before anything was played"
    before=$(slowdown)
    DURING=read_playing_line listen "$server" once press_p
    after=$(slowdown)
    echo "ok - $server: while it played, the line said '${playing_line#label }'"
    grep -q 'libpulse\.so' "/proc/$APP_PID/maps" || fail "$server: libpulse is not loaded after a play"
    echo "ok - $server: the sound library was loaded by the first play, not before"
    sed "s/^/$server: /" <<<"$HEARD" | grep -v FIRST_SOUND
    # Once the phrase is over (the listening waited past its end): no line,
    # and no stream that would keep the server's output awake.
    wait_for --within 1 --detail read_program "$server: the line stays (shown or for a screen reader) after the phrase ended" no_line
    wait_for --within 1 "$server: the program's stream stays open after the play" no_stream
    echo "ok - $server: after the phrase the line is gone and the stream closed"
    delay=$(grep -oP 'FIRST_SOUND_DELAY=\K.*' <<<"$HEARD")
    if [[ $server == pipewire ]]; then
        # 250 ms on a quiet machine; a busy one delays the program, the server
        # and the recorder alike.
        within=$(awk -v a="$before" -v b="$after" 'BEGIN { s = a > b ? a : b; printf "%.3f", 0.25 * (s > 1 ? s : 1) }')
        awk -v d="$delay" -v most="$within" 'BEGIN { exit !(d <= most) }' ||
            fail "pipewire: the first sound came $delay s after the key, more than $within s (250 ms, the machine $before and $after times slower than quiet)"
        echo "ok - pipewire: the first sound $delay s after the key (within $within s)"
    fi
    listen "$server, P held down for 1.5 s" once hold_p
    echo "ok - $server: P held down plays the phrase once"
    listen "$server, P again while playing" again p_again
    echo "ok - $server: P again fades the first play and starts over: $(grep -E 'new play|fades out' <<<"$HEARD" | tr '\n' ' ')"
    listen "$server, Escape while playing" stop p_then_escape
    echo "ok - $server: Escape stops it: $(grep -E '^silent|fades out' <<<"$HEARD" | tr '\n' ' ')"
    wait_for --within 1 --detail read_program "$server: after Escape the line still says what played" no_line
    listen "$server, a note while playing" stop p_then_note
    expect_display "E" "$server: E while playing"
    echo "ok - $server: a new note stops it: $(grep -E '^silent' <<<"$HEARD")"
    wait_for --within 1 --detail read_program "$server: after a new note the line still says what played" no_line
    echo "ok - $server: after Escape and after a new note, nothing says what played"
    keys Down Return
    expect_display "c小调" "$server: E, Down, Return"
    # A new result is heard as itself, not as the one heard before it.
    hearing c小调
    listen "$server, the next result, c小调" once press_p
    hearing a小调
    echo "ok - $server: after a小调, P on c小调 plays E major, then C sharp minor"
    keys c Down Return
    expect_display "a小调" "$server: C, Down, Return again"
    listen "$server, 试听 in the display's menu" once menu_listen
    expect_display "a小调" "$server: after 试听 in the menu"
    echo "ok - $server: Shift+F10 opens the display's menu, and its 试听 plays the phrase"
    # Nothing of its own but, for each listening made again with nothing
    # heard, the line of a play the server did not answer in time. (Qt 6.11's
    # accessibility bridge warns when testing's AT-SPI registry asks it for a
    # method it lacks: that is between the two.)
    said=$(grep -v '^qt\.accessibility\.atspi: AtSpiAdaptor::applicationInterface does not implement ' "$APP_STDERR" |
        awk -v n="$UNANSWERED" '$0 == "key-converter: no sound: the sound server did not respond" && n > 0 { n--; next } { print }' || true)
    [[ -z "$said" ]] || fail "$server: the program said: $said"
    ((UNANSWERED == 0)) || echo "- $server: $UNANSWERED play(s) the server did not answer in time, each said once and listened to again"
    close_session "$server"
done

# How much is heard in the recording from sample $1 on: whether it is at
# most $2 ms, from the first sound to the last.
heard_at_most() {
    /usr/bin/python3 - "$XDG_RUNTIME_DIR/heard.raw" "$1" "$2" <<'EOF'
import sys
import numpy as np
heard = np.fromfile(sys.argv[1], dtype="<i2").astype(np.int64)[int(sys.argv[2]):]
sound = np.nonzero(np.abs(heard) > 2)[0]
span = (sound[-1] - sound[0] + 1) * 1000 / 48000 if len(sound) else 0
print("%.0f ms of sound in the %.1f s after it" % (span, len(heard) / 48000))
sys.exit(0 if span <= float(sys.argv[3]) else 1)
EOF
}

# 2. Faults: what the server does (none, no sink, killed while playing,
# stopped before or during a play), and the line the user reads then.
while IFS='|' read -r fault server_runs during message; do
    again=0
    open_session
    case "$server_runs" in
    yes) start_sound_server pulseaudio ;;
    without-sink) start_sound_server pulseaudio --no-sink ;;
    esac
    start_converted "$fault"
    server=${SOUND_PIDS[0]:-}
    [[ $server_runs == yes ]] && start_recording "$XDG_RUNTIME_DIR/heard.raw"
    [[ $during == stop-before ]] && kill -STOP "$server"
    pressed=$(now_ms)
    keys p
    case $during in
    kill)
        sleep 1
        { kill -9 "$server" && wait "$server"; } 2>/dev/null || true
        ;;
    stop-during)
        sleep 1
        kill -STOP "$server"
        pressed=$(now_ms)
        ;;
    esac
    got=$(read_program --until "label $message")
    said_after=$(($(now_ms) - pressed))
    grep -qxF "label $message" <<<"$got" || fail "$fault: the line '$message' is not shown: $got"
    grep -qxF "display a小调" <<<"$got" || fail "$fault: the display changed: $got"
    echo "ok - $fault: '$message' shown below the keypad, the display kept"
    # The window converts at once while the sound fails: read once, not
    # again until a freeze has passed.
    keys e Down Return
    shown=$(display_text)
    [[ "$shown" == "c小调" ]] || fail "$fault: E, Down, Return while the sound fails show '$shown'"
    echo "ok - $fault: E, Down, Return convert at once while the sound fails"
    # Why the last play was not heard goes with the result it was about.
    wait_for --within 1 --detail read_program "$fault: '$message' stays under the new result" no_line
    echo "ok - $fault: the new result clears '$message'"
    keys c Down Return
    if [[ $during == stop-* ]]; then
        # About a second, as the player gives up; the reader takes its time.
        ((said_after <= 3000)) || fail "$fault: the line came $said_after ms after the server stopped, not about a second"
        echo "ok - $fault: said $said_after ms after the server stopped (the reader's own time included)"
        sleep 3 # stopped for about four seconds in all
        continued=$(recorded_at)
        kill -CONT "$server"
        sleep 2
        stop_recording
        # Stopped before P, the server never had the phrase: nothing of it. Stopped
        # while playing, it held up to its buffer (0.2 s), which it may still
        # play as it wakes; never the rest of the phrase.
        most=0
        [[ $during == stop-during ]] && most=250
        heard=$(heard_at_most "$continued" "$most") ||
            fail "$fault: the phrase was heard late, after the server continued: $heard"
        echo "ok - $fault: at most what the server held is heard after it continued ($heard)"
        # Just woken on a busy machine, the server can take a while to keep
        # time again, and its monitor then brings the recorder much less
        # than the time it ran: that says nothing of the program, and the
        # listening is made again, up to three in all.
        for try in 1 2 3; do
            start_recording "$XDG_RUNTIME_DIR/heard.raw"
            ran_from=$(now_ms)
            keys p
            read_playing_line
            sleep 1.5
            stop_recording
            ran=$(($(now_ms) - ran_from)) recorded=$(($(recorded_at) / 48))
            ! heard=$(heard_at_most 0 0) && break
            ((recorded * 2 < ran)) || fail "$fault: continued, P plays nothing: $heard"
            echo "- $fault, listening $try: the server brought $recorded ms of recording in $ran ms"
            # (Whose play the program may rightly have dropped, and said so.)
            again=$((again + 1))
        done
        heard_at_most 0 0 >/dev/null &&
            fail "$fault: continued, in none of three listenings did the server keep time ($recorded ms recorded in $ran ms)"
        echo "ok - $fault: continued, P plays again ($heard) and the line says so"
    fi
    said=$(grep -c 'no sound' "$APP_STDERR" || true)
    ((said <= 1 + again)) ||
        fail "$fault: $said lines on standard error for one play and $again made again: $(cat "$APP_STDERR")"
    if ((said >= 1)); then
        LC_ALL=C grep -q '[^ -~]' "$APP_STDERR" && fail "$fault: standard error is not plain English: $(cat "$APP_STDERR")"
        echo "ok - $fault: one line a play on standard error, in English: $(cat "$APP_STDERR")"
    fi
    close_session "$fault"
done <<'TABLE'
no server|no||没有声音：声音服务没有运行
a server without a sink|without-sink||没有声音：没有可用的输出设备
the server killed while playing|yes|kill|没有声音：声音服务中断了
the server stopped before P|yes|stop-before|没有声音：声音服务没有响应
the server stopped while playing|yes|stop-during|没有声音：声音服务没有响应
TABLE
echo "sound end-to-end: all passed"
