#!/usr/bin/env python3
"""Checks that includes between the folders of src/ point one way, down the layers.

The layers, bottom first, are listed in LAYERS (ARCHITECTURE.md describes them);
a file may include headers of its own folder and of the folders below it, by
their path below src/. Exits 1 and lists every include that points up or names
no layer; with --graph also prints the folder-to-folder include counts.
Usage: tools/check_layers.py [--graph] [SRC_DIR]
"""
import os
import re
import sys

LAYERS = ["host", "core", "problem", "moves", "report", "search", "editor", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    src = os.path.normpath(src)
    rank = {name: i for i, name in enumerate(LAYERS)}
    upward = []
    counts = {}
    for entry in sorted(os.listdir(src)):
        path = os.path.join(src, entry)
        if os.path.isfile(path):
            upward.append(f"{entry}: a file directly in src/ (every file belongs to a layer folder)")
            continue
        if entry not in rank:
            upward.append(f"{entry}/: a folder that is not a layer")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = f"{entry}/{name}"
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                folder = header.split("/")[0] if "/" in header else None
                if folder not in rank:
                    upward.append(f"{rel}: includes {header}, which names no layer folder")
                    continue
                counts[(entry, folder)] = counts.get((entry, folder), 0) + 1
                if rank[folder] > rank[entry]:
                    upward.append(f"{rel}: includes {header} ({folder} is above {entry})")
    if "--graph" in sys.argv:
        for (a, b), n in sorted(counts.items(), key=lambda kv: (rank[kv[0][0]], rank[kv[0][1]])):
            if a != b:
                print(f"{a:8} -> {b:8} {n}")
    for line in upward:
        print(line)
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
