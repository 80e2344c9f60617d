#!/usr/bin/env python3
"""Checks that the engine's layers hold: no source of engine/ includes a header of a layer
above its own.

The order comes from engine/layers.txt (the table engine/CMakeLists.txt builds the targets
from): `layer NAME` lines, bottom first. An include names its layer by its
first folder ("world/Object.h" or <kestrix/world/Object.h>). A forwarding header, marked
with FORWARD_MARK and holding nothing but its one include, is judged by the header it
forwards to: it is the one kind of file that may include upward, so that a header that
moved keeps its old path.

  tools/layers.py [--root DIR]   exits 1 and names file:line and both layers on a fault
"""

import argparse
import os
import re
import sys

FORWARD_MARK = "kx-layers: forwarding header"
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<kestrix/([^>]+)>)')


def read_table(path):
    layers = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] != "layer" or len(words) != 2:
                raise SystemExit(f"{path}:{number}: not a `layer NAME` line")
            layers.append(words[1])
    return layers


def includes(path):
    """(line number, included path) of the engine includes of one file."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                found.append((number, match.group(1) or match.group(2)))
    return found


def forwarding_target(engine, header):
    """The header a marked forwarding header includes, or None for any other header."""
    path = os.path.join(engine, header)
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    if FORWARD_MARK not in text:
        return None
    targets = [included for _, included in includes(path)]
    code = [line for line in text.splitlines()
            if line.strip() and not line.strip().startswith(("//", "#pragma once", "#include"))]
    if len(targets) != 1 or code:
        raise SystemExit(f"{path}: marked as a forwarding header but holds more than one include")
    return targets[0]


def resolve(engine, header):
    """The header an include ends at, through forwarding headers."""
    seen = set()
    while header not in seen:
        seen.add(header)
        target = forwarding_target(engine, header)
        if target is None:
            return header
        header = target
    raise SystemExit(f"forwarding headers include each other in a ring: {header}")


def check(root):
    engine = os.path.join(root, "engine")
    layers = read_table(os.path.join(engine, "layers.txt"))
    rank = {name: index for index, name in enumerate(layers)}
    faults = []
    files = 0
    for entry in sorted(os.listdir(engine)):
        if os.path.isdir(os.path.join(engine, entry)) and entry not in rank:
            faults.append(f"engine/{entry}: a folder that engine/layers.txt does not place")
    for folder in layers:
        for directory, _, names in sorted(os.walk(os.path.join(engine, folder))):
            for name in sorted(names):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, engine).replace(os.sep, "/")
                files += 1
                if forwarding_target(engine, relative) is not None:
                    continue
                for number, header in includes(path):
                    target = resolve(engine, header)
                    layer = target.split("/", 1)[0]
                    if layer not in rank or rank[layer] <= rank[folder]:
                        continue
                    via = "" if target == header else f" (through {header})"
                    faults.append(f"engine/{relative}:{number}: {folder} includes {target}{via} "
                                  f"of {layer}, a layer above {folder}")
    return files, faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the repository (default: the one this script is in)")
    arguments = parser.parse_args()
    files, faults = check(arguments.root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layers: {len(faults)} fault(s) in {files} files")
        return 1
    print(f"layers: {files} files, no upward include")
    return 0


if __name__ == "__main__":
    sys.exit(main())
