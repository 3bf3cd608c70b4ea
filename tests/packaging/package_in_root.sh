#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Run inside a throwaway minimal root by debian_package_test.sh: builds the
# packages with the build-time tests into OUT/first, again without them into
# OUT/second, then runs autopkgtest on the first build with the null
# virtualisation (the root is the test bed). Logs go to OUT.
# Usage: package_in_root.sh OUT
set -euo pipefail
out=$1

run_logged() {
    local log=$1
    shift
    "$@" >"$out/$log" 2>&1 || {
        # The end of the log, without apt's account of what it installed.
        grep -vE '^(Get:|Fetched|Selecting|Preparing|Unpacking|Setting up|Processing|\(Reading database)' \
            "$out/$log" | tail -n 80
        echo "FAIL: $* (log: $log)" >&2
        exit 1
    }
}

run_logged first.log scripts/package.sh "$out/first"
echo "ok - the source and binary packages build in a root with only the Build-Depends"
run_logged second.log env DEB_BUILD_OPTIONS=nocheck scripts/package.sh "$out/second"
echo "ok - and again, without the build-time tests"
run_logged autopkgtest-install.log env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends autopkgtest
run_logged autopkgtest.log autopkgtest "$out"/first/key-converter_*.changes -- null
