#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Sets everything up, then builds and runs every test: once with
# AddressSanitizer and UndefinedBehaviorSanitizer, then in the release build
# with the static analysis and the packaging checks. ctest's summary of the
# release build closes the output.
# Usage: scripts/test.sh [--release-only]   (--release-only: no sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=true
if [[ "${1:-}" == --release-only ]]; then
    sanitize=false
elif (($# > 0)); then
    echo "usage: scripts/test.sh [--release-only]" >&2
    exit 2
fi

scripts/setup.sh --tests
jobs=$(nproc)

if $sanitize; then
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKEYCONV_SANITIZE=ON >/dev/null
    cmake --build build-sanitize -j"$jobs"
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE "analysis|packaging"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
