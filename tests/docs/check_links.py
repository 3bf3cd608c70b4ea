#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Checks every relative link and image in the repository's Markdown files.

Each link or image whose target has no scheme (not https:, mailto: ...) must
name a file or folder inside the repository, relative to the Markdown file
(or to the repository's root when it starts with '/'); a '#anchor' must name a
heading of the file it points into (as the forge's renderer makes anchors of
headings: lower case, punctuation dropped, spaces as hyphens, '-1', '-2' for
repeats) or an explicit <a id>/<a name>. Links inside code are not links.

The files: those git knows in a checkout (tracked, or new and not ignored);
elsewhere every *.md below the root, leaving out build trees and dist/.

Usage: check_links.py ROOT
Prints one line a broken link (FILE:LINE: TARGET: why) and exits 1 if any
is broken, or if it found no Markdown file or no link at all; exits 0 when
every link resolves.
"""

import os
import re
import subprocess
import sys
import unicodedata
from urllib.parse import unquote

FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
# [text](target "title") and ![alt](target), the text holding no brackets
# but one nested image or link level, as badges and linked images do.
INLINE = re.compile(r"!?\[(?:[^\[\]]|\[[^\[\]]*\](?:\([^)]*\))?)*\]\(\s*(<[^>]*>|[^\s)]+)(?:\s+[\"'(][^)]*)?\s*\)")
# An image inside a link's text, which the pattern above passes over.
IMAGE = re.compile(r"!\[[^\[\]]*\]\(\s*(<[^>]*>|[^\s)]+)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*(<[^>]*>|\S+)")
HTML = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*[\"']([^\"']+)[\"']", re.IGNORECASE)
HTML_ANCHOR = re.compile(r"<a\b[^>]*?\b(?:id|name)\s*=\s*[\"']([^\"']+)[\"']", re.IGNORECASE)
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def markdown_files(root):
    try:
        listed = subprocess.run(
            ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--", "*.md"],
            check=True, capture_output=True, text=True).stdout
        files = [name for name in listed.split("\0") if name]
        return sorted(name for name in files if os.path.isfile(os.path.join(root, name)))
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders[:] = [name for name in subfolders
                         if not name.startswith(".") and name not in ("dist", "node_modules")
                         and not os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names if name.endswith(".md")]
    return sorted(found)


def outside_code(text):
    """The file's numbered lines that are not inside fenced code."""
    fence = None
    for number, line in enumerate(text.splitlines(), 1):
        opening = FENCE.match(line)
        if fence:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
        elif opening:
            fence = opening.group(1)
        else:
            yield number, line


def slug(heading):
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # links and images: their text
    text = re.sub(r"<[^>]+>", "", text).replace("`", "").lower()
    kept = "".join(ch for ch in text
                   if ch in " -" or unicodedata.category(ch)[0] in "LMN" or unicodedata.category(ch) == "Pc")
    return kept.replace(" ", "-")


_anchors = {}


def anchors(path):
    """The anchors the Markdown file PATH offers: its headings' and <a id>s."""
    cache = _anchors
    if path not in cache:
        names, seen = set(), {}
        with open(path, encoding="utf-8") as file:
            text = file.read()
        for _, line in outside_code(text):
            names.update(HTML_ANCHOR.findall(CODE_SPAN.sub("", line)))
            heading = HEADING.match(line)
            if heading:
                base = slug(heading.group(2))
                count = seen.get(base, 0)
                seen[base] = count + 1
                names.add(base if count == 0 else f"{base}-{count}")
        cache[path] = names
    return cache[path]


def problem(root, source, target):
    """Why TARGET, linked from the file SOURCE, does not resolve, or None."""
    if target.startswith("<") and target.endswith(">"):
        target = target[1:-1]
    if SCHEME.match(target) or target.startswith("//"):
        return None
    where, _, fragment = target.partition("#")
    where = unquote(where.split("?", 1)[0])
    if where:
        base = root if where.startswith("/") else os.path.dirname(os.path.join(root, source))
        path = os.path.normpath(os.path.join(base, where.lstrip("/")))
        if os.path.relpath(path, root).startswith(".."):
            return "points outside the repository"
        if not os.path.exists(path):
            return "no such file or folder"
    else:
        path = os.path.join(root, source)
    if fragment:
        if not path.endswith(".md") or not os.path.isfile(path):
            return None  # anchors are checked only in Markdown
        if unquote(fragment) not in anchors(path):
            return f"no heading or anchor '{unquote(fragment)}' in {os.path.relpath(path, root)}"
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = os.path.realpath(sys.argv[1])
    files = markdown_files(root)
    if not files:
        print(f"no Markdown files found under {root}")
        return 1
    checked = broken = 0
    for source in files:
        with open(os.path.join(root, source), encoding="utf-8") as file:
            text = file.read()
        for number, line in outside_code(text):
            line = CODE_SPAN.sub("", line)
            found = {match.start(1): match.group(1)
                     for pattern in (INLINE, IMAGE, REFERENCE, HTML) for match in pattern.finditer(line)}
            for target in found.values():
                checked += 1
                why = problem(root, source, target)
                if why:
                    broken += 1
                    print(f"{source}:{number}: {target}: {why}")
    print(f"{checked} links in {len(files)} Markdown files, {broken} broken")
    if checked == 0:
        print("no links found at all: the check is not reading the files")
        return 1
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
