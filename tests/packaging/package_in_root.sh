#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Run inside a throwaway minimal root by debian_package_test.sh: builds the
# packages with the nocheck build profile into OUT/nocheck, then again with
# the build-time tests into OUT/first, then runs autopkgtest on that build
# with the null virtualisation (the root is the test bed). Logs go to OUT.
# Usage: package_in_root.sh OUT
set -euo pipefail
out=$1

# Each step has its own deadline, ten times what it takes on a quiet machine
# (a build about 2 minutes, autopkgtest about 1): a busy machine is given its
# time, and a step that hangs is named.
run_logged() {
    local log=$1 deadline=$2
    shift 2
    local status=0
    timeout "$deadline" "$@" >"$out/$log" 2>&1 || status=$?
    ((status == 0)) || {
        # The end of the log, without apt's account of what it installed.
        grep -vE '^(Get:|Fetched|Selecting|Preparing|Unpacking|Setting up|Processing|\(Reading database)' \
            "$out/$log" | tail -n 80
        echo "FAIL: $* (log: $log; exit status $status, 124 when past its deadline of $deadline s)" >&2
        exit 1
    }
}

# First with the nocheck profile, as Debian's cross and bootstrap builders
# build it, in the root as it is: only the Build-Depends the profile leaves
# are installed (no GoogleTest), and no test is built or run.
run_logged nocheck.log 1200 env DEB_BUILD_PROFILES=nocheck scripts/package.sh "$out/nocheck"
if grep -qE 'Test +#[0-9]+:|BUILD_TESTING=ON' "$out/nocheck.log"; then
    echo "FAIL: the build with the nocheck profile configured or ran the tests (log: nocheck.log)" >&2
    exit 1
fi
echo "ok - the source and binary packages build with the nocheck profile, without GoogleTest, and run no tests"
run_logged first.log 1200 scripts/package.sh "$out/first"
echo "ok - and with every Build-Depends, running the build-time tests"
run_logged autopkgtest-install.log 600 env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends autopkgtest
run_logged autopkgtest.log 600 autopkgtest "$out"/first/key-converter_*.changes -- null
