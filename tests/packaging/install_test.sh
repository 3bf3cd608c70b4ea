#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Installs the build with cmake --install into an empty prefix and into a live
# one, then checks that exactly the program's files are in place, that the
# icon cache is refreshed, the man page renders and the desktop entry and the
# AppStream metadata validate.
# Usage: install_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

source "$(dirname "$0")/program_files.sh"
expected_files=$(program_files "$app_id")

cmake --install "$build" --prefix "$work/stage" >/dev/null
installed=$(cd "$work/stage" && find . -type f -printf '%P\n' | sort)
[[ "$installed" == "$expected_files" ]] || fail "installed files differ:
$installed"
echo "ok - cmake --install puts exactly the program's files in place"

# A live prefix whose icon theme has a cache: the install refreshes it.
mkdir -p "$work/live/share/icons/hicolor/scalable/apps"
cp /usr/share/icons/hicolor/index.theme "$work/live/share/icons/hicolor/"
cp "$(dirname "$0")/../../packaging/icon.svg" "$work/live/share/icons/hicolor/scalable/apps/other.svg"
gtk-update-icon-cache --quiet --force "$work/live/share/icons/hicolor"
cmake --install "$build" --prefix "$work/live" >/dev/null
gtk-update-icon-cache --validate "$work/live/share/icons/hicolor" 2>/dev/null ||
    fail "the icon cache was left stale"
grep -qaF "$app_id" "$work/live/share/icons/hicolor/icon-theme.cache" ||
    fail "the refreshed icon cache does not hold $app_id"
echo "ok - installing into a live prefix refreshes its icon cache"

# The man page renders without a warning, in Chinese on a UTF-8 terminal and
# in pinyin in the C locale.
for locale in C.UTF-8 C; do
    man_warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$work/stage/share/man/man1/key-converter.1.gz" 2>&1 >/dev/null)
    [[ -z "$man_warnings" ]] || fail "man page in the $locale locale: $man_warnings"
done
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$work/stage/share/man/man1/key-converter.1.gz" 2>/dev/null)
[[ "$rendered" == *大小调转换器* ]] || fail "the man page does not show the program's Chinese name on a UTF-8 terminal"
echo "ok - the man page renders cleanly in the C.UTF-8 and C locales"

"$(dirname "$0")/validate_metadata.sh" "$work/stage" "$app_id"

echo "installing: all passed"
