#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Makes the Windows installer (packaging/windows/installer.nsi) of a staged
# program folder: the installer installs, and its uninstaller removes,
# exactly the folder's files, in a fixed order.
# Usage: make_installer.sh STAGE_FOLDER VERSION ICON SETUP_EXE
set -euo pipefail
stage=$(realpath "$1")
version=$2
icon=$(realpath "$3")
out=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)

lists=$(mktemp -d)
trap 'rm -rf "$lists"' EXIT
files=$lists/installer-files.nsh unfiles=$lists/uninstaller-files.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
    win=${dir//\//\\}
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >>"$files"
    while IFS= read -r file; do
        echo "File \"$stage/${dir:+$dir/}$file\"" >>"$files"
        echo "Delete \"\$INSTDIR${win:+\\$win}\\$file\"" >>"$unfiles"
    done < <(cd "$stage/${dir:-.}" && find . -maxdepth 1 -type f | sed 's|^\./||' | LC_ALL=C sort)
done < <(cd "$stage" && find . -type d | sed 's|^\./\?||' | LC_ALL=C sort)
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while IFS= read -r dir; do
    echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$unfiles"
done
cp "$icon" "$lists/key-converter.ico"
makensis -V2 -DVERSION="$version" -DSTAGE="$lists" -DFILES="$files" -DUNFILES="$unfiles" \
    -DOUTFILE="$out" "$here/installer.nsi"
