#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program as a screen reader meets it: on a private Xvfb with a private
# session bus and the AT-SPI bus, read from outside with pyatspi; once with
# the screen reader running first, once with it started after the program.
# Usage: atspi_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
source "$(dirname "$0")/../../common/e2e/x_session.sh"
source "$(dirname "$0")/../../common/e2e/a11y_session.sh"

need_pyatspi
start_xvfb
start_a11y_bus
start_app
/usr/bin/python3 "$(dirname "$0")/atspi_check.py" "$APP_ID" "$WINDOW"
close_app

# A screen reader started after the program finds it and hears it all the same.
echo "- the screen reader starts after the program"
screen_reader off
start_app
screen_reader on
/usr/bin/python3 "$(dirname "$0")/atspi_check.py" "$APP_ID" "$WINDOW"
close_app
echo "atspi end-to-end: all passed"
