#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Validates the installed desktop entry and AppStream metadata under a prefix,
# and checks what the desktop takes from them: the Chinese name, comments, the
# Music category, the window class, the licence.
# Usage: validate_metadata.sh PREFIX APP_ID   (PREFIX: /usr, or a staged one)
set -euo pipefail
prefix=$1
app_id=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Name\[zh_CN\]=大小调转换器' "$desktop" || fail "no Chinese name"
grep -q '^Comment=' "$desktop" && grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "comments"
grep -qE '^Categories=(.*;)?Music;' "$desktop" || fail "not in the Music category"
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "window class does not match the id"
echo "ok - desktop entry validates"

# Every error or warning fails, but one: the project has no public home page
# yet, which AppStream 1.0 (Debian 13) warns of and 0.16 (Debian 12) does not.
# AppStream 0.16 and 1.0 write their report as block YAML, 1.2 (testing) as
# one flow mapping: it is read as YAML either way.
appstream=$(appstreamcli validate --no-net --format=yaml "$metainfo" || true)
findings=$(/usr/bin/python3 -c '
import sys, yaml
report = yaml.safe_load(sys.stdin.read())
if not isinstance(report, dict) or "Validator" not in report:
    sys.exit(1)
for issue in report.get("Issues") or []:
    if issue.get("severity") in ("error", "warning"):
        print(issue["tag"])' <<<"$appstream") || fail "appstreamcli validate said nothing: $appstream"
[[ -z "$(grep -vx 'url-homepage-missing' <<<"$findings")" ]] || fail "appstreamcli validate: $appstream"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "AppStream data names no project licence"
echo "ok - AppStream metadata validates"
