#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Runs check_links.py on small trees and checks what it reports: each case a
Markdown text, the files beside it, and the targets it must call broken (none
for a tree whose links all resolve). So that the link check cannot quietly
pass a broken link, or fail a good one.

Usage: check_links_test.py CHECK_LINKS
Prints one line a case that went wrong; exits 1 if any did.
"""

import os
import re
import subprocess
import sys
import tempfile

# (what it shows, the Markdown text of docs/page.md, other files, broken targets)
CASES = [
    ("a file, a folder, an image, from the root", "[a](other.md) [b](../docs/) ![c](pic.png) [d](/docs/other.md)",
     ["docs/other.md", "docs/pic.png"], set()),
    ("a missing file and image", "[a](gone.md) ![b](gone.png)", [], {"gone.md", "gone.png"}),
    ("outside the repository", "[a](../../elsewhere.md)", [], {"../../elsewhere.md"}),
    ("a heading's anchor, here and in another file", "# Über `x` und y\n\n[a](#über-x-und-y) [b](other.md#second-part)",
     ["docs/other.md:# Top\n\n## Second part\n"], set()),
    ("a missing anchor", "# Top\n\n[a](#bottom) [b](other.md#top-1)", ["docs/other.md:# Top\n"],
     {"#bottom", "other.md#top-1"}),
    ("a repeated heading's anchor", "## Notes\n\n## Notes\n\n[a](#notes-1)", [], set()),
    ("a Chinese heading's anchor", "## 获取（Windows）\n\n[a](#获取windows) [b](#获取-windows)", [], {"#获取-windows"}),
    ("an explicit anchor", '<a id="here"></a>\n\n[a](#here)', [], set()),
    ("an image inside a link", "[![a](gone.png)](other.md)", ["docs/other.md"], {"gone.png"}),
    ("by reference and in HTML", '[a][r]\n\n[r]: gone.md\n\n<img src="gone.png"> <a href="gone.html">x</a>', [],
     {"gone.md", "gone.png", "gone.html"}),
    ("code is not a link", "`[a](gone.md)`\n\n```\n[b](gone.md)\n```\n\n[c](other.md)", ["docs/other.md"], set()),
    ("other schemes are not checked", "[a](https://example.invalid/x) [b](mailto:x) [c](other.md)",
     ["docs/other.md"], set()),
]


def run(check, markdown, others):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "page.md"), "w", encoding="utf-8") as file:
            file.write(markdown + "\n")
        for other in others:
            name, _, text = other.partition(":")
            with open(os.path.join(root, name), "w", encoding="utf-8") as file:
                file.write(text)
        result = subprocess.run([check, root], capture_output=True, text=True)
    broken = {match.group(1) for match in re.finditer(r"^docs/page\.md:\d+: (\S+): ", result.stdout, re.M)}
    return result.returncode, broken, result.stdout


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    failed = 0
    for what, markdown, others, expected in CASES:
        status, broken, output = run(sys.argv[1], markdown, others)
        if broken != expected or status != (1 if expected else 0):
            failed += 1
            print(f"{what}: status {status}, reported {sorted(broken)}, expected {sorted(expected)}\n{output}")
    print(f"{len(CASES) - failed} of {len(CASES)} cases right")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
