#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every list of the settings names the settings of the table
(host/core/settings.cpp), as `bax --help` gives them: each once, in the
table's order, with its values and its default where the list gives them.

    settings_docs.py BAX SOURCE_DIR

The lists: the README's table of settings, the manual page's entries and its
ENVIRONMENT line (dist/bax.6.in), the Windows README's list
(dist/windows/README.txt.in) and the Japanese ones' (README.ja.md's table, its
names only, and dist/windows/README-ja.txt.in's list). The example settings
file (dist/bax.conf.in) is
the unit tests' (SettingsFile.TheExampleFileIsGoodAsItIsAndWithEverySettingTakenIn),
and the README's copy of the help readme_help.py's.
"""

import os
import re
import subprocess
import sys


class Setting:
    def __init__(self, name, low, high, flag, default, choice=False):
        self.name, self.low, self.high, self.flag, self.default = name, low, high, flag, default
        self.choice = choice  # one of a few words (a language's code), whose lists name them
        self.variable = "BAX_" + name.upper()


def table(program):
    """The settings as the program's help lists them."""
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith(("BAX_", "XDG_", "LC_")) and k != "LANGUAGE"}
    environment.update(HOME="/home/player", LANG="C.UTF-8")
    said = subprocess.run([program, "--help"], env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=30)
    if said.returncode != 0:
        sys.exit(f"bax --help: status {said.returncode}, stderr {said.stderr!r}")
    settings = []
    for line in said.stdout.splitlines():
        # "  scale          1-8   the window's scale of the 640 x 400 screen (2)"
        found = re.fullmatch(r"  ([a-z_]+) +(\d+)([-/])(\d+) +.* \((\d+)\)", line)
        if found:
            name, low, mark, high, default = found.groups()
            settings.append(Setting(name, low, high, mark == "/", default))
        # "  language       code  the language bax writes and speaks in (the system's)"
        found = re.fullmatch(r"  ([a-z_]+) +code +.* \((.+)\)", line)
        if found:
            name, default = found.groups()
            settings.append(Setting(name, None, None, False, default, choice=True))
    if not settings:
        sys.exit("bax --help lists no settings")
    return settings


def in_order(what, found, settings):
    """What `found` (the names a list gives, in its order) lacks or has too many."""
    names = [s.name for s in settings]
    if found == names:
        return []
    missing = [n for n in names if n not in found]
    unknown = [n for n in found if n not in names]
    problems = []
    if missing:
        problems.append(f"{what} does not name {', '.join(missing)}")
    if unknown:
        problems.append(f"{what} names {', '.join(unknown)}, which the table has not")
    if not missing and not unknown:
        problems.append(f"{what} lists the settings as {', '.join(found)}, not in the table's order "
                        f"({', '.join(names)})")
    return problems


def readme(path, settings):
    with open(path, encoding="utf-8") as f:
        rows = re.findall(r"^\| `([a-z_]+)` \| `(BAX_[A-Z_]+)` \| ([^|]+) \| ([^|]+) \|", f.read(), re.MULTILINE)
    problems = in_order("the README's table of settings", [r[0] for r in rows], settings)
    by_name = {s.name: s for s in settings}
    for name, variable, values, default in rows:
        setting = by_name.get(name)
        if setting is None:
            continue
        expected = "0 or 1" if setting.flag else f"{setting.low} to {setting.high}"
        if variable != setting.variable:
            problems.append(f"the README gives {name} the variable {variable}, not {setting.variable}")
        if setting.choice:
            # Its words are the README's to name (the catalogue's languages).
            expected = values.strip()
        if values.strip() != expected:
            problems.append(f"the README gives {name} the values {values.strip()!r}, not {expected!r}")
        if default.strip() != setting.default:
            problems.append(f"the README gives {name} the default {default.strip()}, not {setting.default}")
    return problems


def manual(path, settings):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Each setting an entry of its own: ".BR scale ", " BAX_SCALE".
    entries = re.findall(r'^\.BR ([a-z_]+) ", " (BAX_[A-Z_]+)$', text, re.MULTILINE)
    problems = []
    names = [s.name for s in settings]
    entry_names = [name for name, _ in entries]
    for setting in settings:
        if (setting.name, setting.variable) not in entries:
            problems.append(f"the manual page has no entry .BR {setting.name} \", \" {setting.variable}")
    for name in entry_names:
        if name not in names:
            problems.append(f"the manual page has an entry for {name}, which the table has not")
    # The ENVIRONMENT section names every variable, in the table's order.
    environment = re.search(r"^\.SH ENVIRONMENT\n\.TP\n\.BR (.*)$", text, re.MULTILINE)
    if environment is None:
        problems.append("the manual page's ENVIRONMENT section does not begin with the settings' variables")
    else:
        variables = re.findall(r"BAX_([A-Z_]+)", environment.group(1))
        problems += in_order("the manual page's ENVIRONMENT line", [v.lower() for v in variables], settings)
    return problems


def windows_readme(path, settings, what="the Windows README"):
    with open(path, encoding="utf-8") as f:
        names = re.findall(r"^  ([a-z_]+) = ", f.read(), re.MULTILINE)
    return in_order(f"{what}'s list of settings", names, settings)


def japanese_readme(path, settings):
    """The names of README.ja.md's table of settings: its values and
    defaults are in Japanese words."""
    with open(path, encoding="utf-8") as f:
        names = re.findall(r"^\| `([a-z_]+)` \|", f.read(), re.MULTILINE)
    return in_order("README.ja.md's table of settings", names, settings)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, source = sys.argv[1:3]
    settings = table(program)
    problems = (readme(os.path.join(source, "README.md"), settings) +
                manual(os.path.join(source, "dist/bax.6.in"), settings) +
                windows_readme(os.path.join(source, "dist/windows/README.txt.in"), settings) +
                japanese_readme(os.path.join(source, "README.ja.md"), settings) +
                windows_readme(os.path.join(source, "dist/windows/README-ja.txt.in"), settings,
                               "the Japanese Windows README"))
    for problem in problems:
        print(problem)
    if problems:
        print("the settings are one table, host/core/settings.cpp: docs/code-map.md says how a setting "
              "is added, and where it is told")
        return 1
    print(f"the READMEs, the manual page and the Windows READMEs, in English and Japanese, name the "
          f"{len(settings)} settings of the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
