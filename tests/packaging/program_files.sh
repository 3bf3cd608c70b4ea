# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Sourced by the packaging tests: the program's files below the prefix, one a
# line, sorted, as an install puts them. Usage: program_files APP_ID
program_files() {
    sort <<FILES
bin/key-converter
share/applications/$1.desktop
share/doc/key-converter/changelog.gz
share/doc/key-converter/copyright
share/icons/hicolor/scalable/apps/$1.svg
share/man/man1/key-converter.1.gz
share/metainfo/$1.metainfo.xml
FILES
}
