#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Sets every time stamp a PE file (.exe, .dll) carries to one time, and its
checksum to the one Windows' own tools compute for the result, so that two
builds of one commit give the same bytes: the linker and strip write the time
they ran into the file's header, its exports and its debugging directory.
Usage: pe_time_stamps.py UNIX_TIME FILE..."""
import sys

import pefile

when = int(sys.argv[1])
for path in sys.argv[2:]:
    pe = pefile.PE(path, fast_load=False)
    pe.FILE_HEADER.TimeDateStamp = when
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        pe.DIRECTORY_ENTRY_EXPORT.struct.TimeDateStamp = when
    for entry in getattr(pe, "DIRECTORY_ENTRY_DEBUG", []):
        entry.struct.TimeDateStamp = when
    if hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        pending = [pe.DIRECTORY_ENTRY_RESOURCE]
        while pending:
            directory = pending.pop()
            directory.struct.TimeDateStamp = when
            for entry in directory.entries:
                if hasattr(entry, "directory"):
                    pending.append(entry.directory)
    data = pe.write()
    pe.close()
    # The checksum covers the bytes as they now are.
    pe = pefile.PE(data=bytes(data), fast_load=True)
    pe.OPTIONAL_HEADER.CheckSum = pe.generate_checksum()
    data = pe.write()
    with open(path, "wb") as out:
        out.write(data)
