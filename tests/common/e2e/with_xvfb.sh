#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Runs a command on a private Xvfb through Qt's X11 platform: with_xvfb.sh CMD [ARGS...]
source "$(dirname "$0")/x_session.sh"
start_xvfb
export QT_QPA_PLATFORM=xcb
status=0
"$@" || status=$?
exit "$status"
