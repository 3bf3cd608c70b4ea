#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Two builds of one commit give the same zip and setup.exe, byte for byte, as
# the Debian package does: the commit is built again in a clean clone (at
# another path, later) and compared with the build given. Where the checkout
# has changes not committed, the given build is not of the commit: then the
# commit is built in two clean clones, and those are compared.
# Usage: reproducible.sh ZIP SETUP_EXE
set -euo pipefail
ZIP=$(realpath "$1")
SETUP=$(realpath "$2")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cd "$(dirname "$0")/../.."
commit=$(git rev-parse HEAD)
work=$(mktemp -d /tmp/key-converter-reproducible.XXXXXX)
trap 'rm -rf --one-file-system "$work"' EXIT

# Builds the commit in a clean clone named NAME; prints the folder it made.
build_clone() {
    git clone -q --no-hardlinks "$PWD" "$work/$1"
    git -C "$work/$1" checkout -q --detach "$commit"
    "$work/$1/scripts/windows.sh" --out "$work/$1-dist" >"$work/$1.log" 2>&1 ||
        fail "the build in a clean clone failed: $(tail -n 20 "$work/$1.log")"
    echo "$work/$1-dist"
}
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
    echo "the checkout has changes not committed: building $commit in two clean clones"
    first=$(build_clone first)
    ZIP=$first/$(basename "$ZIP") SETUP=$first/$(basename "$SETUP")
fi
second=$(build_clone second)
for built in "$ZIP" "$SETUP"; do
    again=$second/$(basename "$built")
    [[ -f "$again" ]] || fail "the clean clone made no $(basename "$built")"
    if ! cmp -s "$built" "$again"; then
        # Which of the zip's files differ, to say why.
        if [[ "$built" == *.zip ]]; then
            mkdir -p "$work/a" "$work/b"
            unzip -q "$built" -d "$work/a"
            unzip -q "$again" -d "$work/b"
            echo "the zips' listings:"
            diff <(TZ=UTC unzip -l "$built") <(TZ=UTC unzip -l "$again") || true
            diff -rq "$work/a" "$work/b" || true
        fi
        fail "two builds of $commit differ: $(basename "$built") ($(cmp "$built" "$again" | head -1))"
    fi
    echo "ok - two builds of $commit give the same $(basename "$built") ($(stat -c %s "$built") bytes, sha256 $(sha256sum "$built" | cut -c1-16))"
done
