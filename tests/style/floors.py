#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The floors of docs/code-map.md, held to: every include of ours runs down
the diagram's arrows, never up or across, and the floors under the front
ends use the standard library alone.

    floors.py SOURCE_DIR

Prints each include that runs against the floors, with the rule it breaks,
and fails if there is one.
"""
import os
import re
import sys

# Each floor, and what of ours its files may include: their own folder and
# the floors its arrows reach.
FLOORS = {
    "pc98/": ["pc98/"],
    "game/": ["game/", "pc98/"],
    "host/core/": ["host/core/", "game/", "pc98/"],
    "host/system/": ["host/system/", "pc98/time_of_day.h"],
    "host/desktop/": ["host/desktop/", "host/core/", "host/system/", "pc98/"],
    "host/web/": ["host/web/", "host/core/", "host/system/", "pc98/"],
    "host/libretro/": ["host/libretro/", "host/core/", "host/system/", "pc98/"],
}
FRONT_ENDS = ["host/desktop/", "host/web/", "host/libretro/"]
# A front end reaches the game and the machine's host interface only
# through the host core, which starts the run.
NOT_FOR_FRONT_ENDS = ["game/", "pc98/host.h", "pc98/machine.h"]
# Pure C++ under every front end: of the system's headers, the standard
# library's alone (which have no extension).
STANDARD_ONLY = ["pc98/", "game/", "host/core/"]
# Tests, tools, fuzz targets and benchmarks stand beside the floors and may
# include anything.
FREE = ["tests/", "tools/", "fuzz/", "bench/", "host/web/test/", "host/web/bench/"]
SKIPPED = {".git", "node_modules"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def sources(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(s for s in subfolders
                               if s not in SKIPPED and not (folder == root and s.startswith("build")))
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def floor_of(path):
    if any(path.startswith(free) for free in FREE):
        return None
    for floor in FLOORS:
        if path.startswith(floor):
            return floor
    return "?"


def problems(root, path):
    floor = floor_of(path)
    if floor is None:
        return
    if floor == "?":
        yield 0, "lies on no floor: a file belongs in the folder of its floor"
        return
    with open(os.path.join(root, path), encoding="utf-8") as source:
        lines = source.read().splitlines()
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        if kind == "<":
            if floor in STANDARD_ONLY and "." in name:
                yield number, f"includes <{name}>: {floor} is pure C++ and uses the standard library alone"
            continue
        here = os.path.dirname(path)
        if os.path.exists(os.path.join(root, name)):
            target = name
        elif os.path.exists(os.path.join(root, here, name)):
            target = os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")
        else:
            yield number, f'includes "{name}", which is no file of ours'
            continue
        allowed = FLOORS[floor]
        if not any(target == rule or (rule.endswith("/") and target.startswith(rule)) for rule in allowed):
            yield number, f"includes {target}: {floor} may include only {', '.join(allowed)}"
        elif floor in FRONT_ENDS and any(target.startswith(rule) for rule in NOT_FOR_FRONT_ENDS):
            yield number, (f"includes {target}: a front end reaches the game and the machine's host "
                           "interface only through the host core")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    checked = 0
    found = []
    for path in sources(root):
        checked += 1
        found += [f"{path}:{number}: {what}" if number else f"{path}: {what}"
                  for number, what in problems(root, path)]
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} against the floors of docs/code-map.md")
        return 1
    print(f"the includes of {checked} files keep to the floors of docs/code-map.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
