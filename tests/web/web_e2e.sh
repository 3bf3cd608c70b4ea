#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The web page in three browser engines, headless: Chromium, Firefox
# (WebDriver BiDi) and WebKit (WebKitWebDriver on a private Xvfb), driven by
# web_e2e.mjs; then the web sound test, where there is one (sound_web.*).
# Installs the browsers and node where missing, serves the page from two
# private servers on 127.0.0.1 (the second one is stopped by the offline case),
# keeps every browser profile in a private temporary folder and stops all it
# started by pid. Screenshots go to SCREENSHOTS (default: beside DIST_DIR, in
# web-e2e-screenshots/). Closes with "N passed, N failed".
# Usage: tests/web/web_e2e.sh DIST_DIR
set -euo pipefail
[[ $# -eq 1 && -f "$1/index.html" ]] || {
    echo "usage: tests/web/web_e2e.sh DIST_DIR (the folder scripts/web.sh made, with its index.html)" >&2
    exit 2
}
dist=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
SCREENSHOTS=${SCREENSHOTS:-$(dirname "$dist")/web-e2e-screenshots}

# What the browsers need, from Debian. Node's own npm comes with nodesource's
# nodejs, which conflicts with Debian's npm package: npm only where none is.
packages=(chromium firefox-esr webkit2gtk-driver xvfb x11-utils xclip dbus-daemon python3 nodejs)
command -v npm >/dev/null || packages+=(npm)
"$here/../../scripts/install_missing.sh" "web tests" "${packages[@]}"
# The driver's packages, exactly as the lockfile has them.
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.installed-lock.json" 2>/dev/null; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$here/package-lock.json" "$here/node_modules/.installed-lock.json"
fi

# A private Xvfb (with a session bus) for WebKit; x_session.sh's trap stops it.
source "$here/../common/e2e/x_session.sh"
start_xvfb
work=$(mktemp -d)
CLEANUP_STEPS+=('rm -rf "$work"')

# Starts serve.py on DIR; sets SERVER_PID and SERVER_URL.
start_server() {
    local out=$work/server-$RANDOM port=""
    python3 "$here/serve.py" "$1" >"$out" 2>&1 &
    SERVER_PID=$!
    STARTED_PIDS+=("$SERVER_PID")
    for _ in $(seq 100); do
        port=$(head -1 "$out" 2>/dev/null)
        [[ "$port" =~ ^[0-9]+$ ]] && break
        kill -0 "$SERVER_PID" 2>/dev/null || break
        sleep 0.1
    done
    [[ "$port" =~ ^[0-9]+$ ]] || fail "the page's server did not start: $(cat "$out")"
    SERVER_URL=http://127.0.0.1:$port/
}
start_server "$dist"
page_url=$SERVER_URL
start_server "$dist"
offline_url=$SERVER_URL offline_pid=$SERVER_PID

# WebKitWebDriver on a free port, its MiniBrowser's data in a private home.
for _ in $(seq 20); do
    webdriver_port=$((20000 + RANDOM % 20000))
    HOME=$work/webkit-home XDG_CACHE_HOME=$work/webkit-home/cache XDG_DATA_HOME=$work/webkit-home/data \
        WebKitWebDriver --host=127.0.0.1 --port="$webdriver_port" >"$work/webdriver.log" 2>&1 &
    webdriver_pid=$!
    STARTED_PIDS+=("$webdriver_pid")
    for _ in $(seq 50); do
        curl -sf "http://127.0.0.1:$webdriver_port/status" >/dev/null 2>&1 && break 2
        kill -0 "$webdriver_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$webdriver_pid" 2>/dev/null || true
    webdriver_pid=""
done
[[ -n "${webdriver_pid:-}" ]] || echo "web tests: WebKitWebDriver did not start: $(cat "$work/webdriver.log")" >&2

results=$work/results
mkdir -p "$work/profiles"
started=$SECONDS
status=0
PAGE_URL=$page_url OFFLINE_URL=$offline_url OFFLINE_SERVER_PID=$offline_pid \
    WEBKIT_WEBDRIVER_URL=http://127.0.0.1:${webdriver_port:-1} SCREENSHOTS=$SCREENSHOTS \
    PROFILES=$work/profiles RESULTS_FILE=$results TMPDIR=$work \
    node "$here/web_e2e.mjs" &
node_pid=$!
STARTED_PIDS+=("$node_pid")
wait "$node_pid" || status=$?
passed=0 failed=0
if [[ -s "$results" ]]; then
    read -r passed failed <"$results"
fi
((status == 0)) || { echo "not ok - the browser run ended with status $status"; failed=$((failed + 1)); }
echo "# browsers: $((SECONDS - started)) s; screenshots in $SCREENSHOTS"

# The sound the page hands to Web Audio, where its test exists.
for sound_test in "$here"/sound_web.*; do
    [[ -e "$sound_test" ]] || continue
    case "$sound_test" in
    *.mjs | *.js) runner=(node) ;;
    *.sh) runner=(bash) ;;
    *.py) runner=(python3) ;;
    *) continue ;;
    esac
    if PAGE_URL=$page_url TMPDIR=$work "${runner[@]}" "$sound_test" "$dist"; then
        echo "ok - the web sound test ($(basename "$sound_test"))"
        passed=$((passed + 1))
    else
        echo "not ok - the web sound test ($(basename "$sound_test"))"
        failed=$((failed + 1))
    fi
done

echo "$passed passed, $failed failed"
((failed == 0))
