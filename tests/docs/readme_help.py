#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The README's copy of `bax --help` is what the program says, word for word,
in the README's language (LANG=C.UTF-8 for English, or the one given).

    readme_help.py BAX README.md [LANG]
"""

import os
import re
import subprocess
import sys


def main():
    program, readme = sys.argv[1:3]
    language = sys.argv[3] if len(sys.argv) > 3 else "C.UTF-8"
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"`bax --help` says:\n\n```text\n(.*?)\n```", text, re.DOTALL)
    if found is None:
        sys.exit(f"{readme} holds no copy of bax --help")
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith(("BAX_", "XDG_", "LC_")) and k != "LANGUAGE"}
    environment.update(HOME="/home/player", LANG=language)
    said = subprocess.run([program, "--help"], env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)
    if said.returncode != 0 or said.stderr:
        sys.exit(f"bax --help: status {said.returncode}, stderr {said.stderr!r}")
    if said.stdout.rstrip("\n") != found.group(1):
        lines = list(zip(said.stdout.splitlines(), found.group(1).splitlines()))
        first = next((i for i, (a, b) in enumerate(lines) if a != b), len(lines))
        sys.exit(f"the README's bax --help differs from the program's at line {first + 1}:\n"
                 f"  program: {said.stdout.splitlines()[first:first + 1]}\n"
                 f"  README:  {found.group(1).splitlines()[first:first + 1]}")
    print("the README's bax --help is the program's")


if __name__ == "__main__":
    main()
