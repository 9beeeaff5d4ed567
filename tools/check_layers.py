#!/usr/bin/env python3
"""Checks that the folders of src/ depend on one another one way, down the layers.

The layers, bottom first, are listed in LAYERS (ARCHITECTURE.md describes them);
a file may include headers of its own folder and of the folders below it, by
their path below src/. With --objects DIR (the object files of src/, one folder
per layer, as CMake builds them) the same holds at link time: no object uses a
function or global that an object of a higher layer defines, so a global declared
in the shared header is defined in the lowest layer that uses it.

Exits 1 and lists every include or symbol that points up; with --graph also
prints the folder-to-folder include counts.
Usage: tools/check_layers.py [--graph] [--objects DIR] [SRC_DIR]
"""
import os
import re
import subprocess
import sys

LAYERS = ["host", "core", "problem", "moves", "report", "search", "editor", "app"]
RANK = {name: i for i, name in enumerate(LAYERS)}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def include_faults(src, counts):
    faults = []
    for entry in sorted(os.listdir(src)):
        path = os.path.join(src, entry)
        if os.path.isfile(path):
            faults.append(f"{entry}: a file directly in src/ (every file belongs to a layer folder)")
            continue
        if entry not in RANK:
            faults.append(f"{entry}/: a folder that is not a layer")
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = f"{entry}/{name}"
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            for header in INCLUDE.findall(text):
                folder = header.split("/")[0] if "/" in header else None
                if folder not in RANK:
                    faults.append(f"{rel}: includes {header}, which names no layer folder")
                    continue
                counts[(entry, folder)] = counts.get((entry, folder), 0) + 1
                if RANK[folder] > RANK[entry]:
                    faults.append(f"{rel}: includes {header} ({folder} is above {entry})")
    return faults


def symbols(obj, flag):
    out = subprocess.run(["nm", "-C", flag, obj], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split(maxsplit=2) if flag == "--defined-only" else line.split(maxsplit=1)
        if flag == "--defined-only" and len(parts) == 3 and parts[1] in "TDBR":
            yield parts[2]
        elif flag == "--undefined-only" and len(parts) == 2:
            yield parts[1]


def symbol_faults(objects):
    if not os.path.isdir(objects):
        return [f"{objects}: no object files there"]
    owner, uses = {}, {}
    for folder in sorted(os.listdir(objects)):
        if folder not in RANK:
            continue
        for name in sorted(os.listdir(os.path.join(objects, folder))):
            if not name.endswith(".o"):
                continue
            obj = os.path.join(objects, folder, name)
            module = f"{folder}/{name.split('.')[0]}"
            for s in symbols(obj, "--defined-only"):
                owner.setdefault(s, module)
            uses[module] = list(symbols(obj, "--undefined-only"))
    faults = []
    for module, used in sorted(uses.items()):
        for s in sorted(set(used)):
            other = owner.get(s)
            if other and RANK[other.split("/")[0]] > RANK[module.split("/")[0]]:
                faults.append(f"{module}: uses {s}, defined in {other}")
    return faults


def main():
    argv = sys.argv[1:]
    objects = None
    if "--objects" in argv:
        i = argv.index("--objects")
        objects = argv[i + 1]
        del argv[i:i + 2]
    args = [a for a in argv if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    counts = {}
    faults = include_faults(os.path.normpath(src), counts)
    if objects:
        faults += symbol_faults(objects)
    if "--graph" in argv:
        for (a, b), n in sorted(counts.items(), key=lambda kv: (RANK[kv[0][0]], RANK[kv[0][1]])):
            if a != b:
                print(f"{a:8} -> {b:8} {n}")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
