#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The mutation pass: puts one small fault at a time into the game, the
machine and the host, rebuilds the unit tests and runs them, and tells which
faults no test caught.

    tools/mutate.py [--build DIR] [--jobs N] [--only SUBSTRING] [--then LABELS]
                    [--survivors-of RESULTS] [--sanitize] [--list]

The faults, one per mutant:
    compare   a comparison turned (== and !=, < and <=, > and >=)
    logic     && and || swapped
    constant  a whole number or a character one more, or one less
    bits      ^ | & swapped, << and >> swapped
    arith     + and - swapped
    swap      two calls in a row swapped
    call      a call left out
    text      a string's text changed

Each worker copies the sources into DIR (default build-mutate) and builds
there, so the tree it was started from is never touched. A mutant that does
not build is counted apart: no test could run on it. The table at the end
gives, for each folder and kind of fault, how many were tried, caught and
survived; the survivors follow, each with its place and its change.
DIR/results.json keeps every mutant's outcome. Much of the host is seen
only by the tests of the real program (its window, its sound, its files):
--then 'e2e|faults' tries what the unit tests let through on those as well,
and a mutant counts as caught when either fails.

Standard library only; needs what the unit tests need.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The folders put under test, and what in them is left alone: the picture's
# DATA table is data (the picture tests compare it whole), and the real
# program's main and the web page's host are not in the unit tests' program,
# nor is the Windows side of the host, which only the cross build compiles.
FOLDERS = ["game", "pc98", "host"]
LEFT_ALONE = {"game/picture/lock_picture.cpp", "host/desktop/main.cpp", "host/system/system_windows.cpp",
              "host/system/system_windows.h", "host/system/speech_windows.cpp", "host/system/speech_windows.h"}
LEFT_ALONE_FOLDERS = ("host/web/",)
WEB_IN_UNIT_TESTS = {"host/web/browser_keys.cpp", "host/web/browser_keys.h"}


# --- Finding the mutants -------------------------------------------------------

def mask(lines):
    """Each line with its comments, strings and character literals blanked
    out (quotes kept), so that operators are looked for in code alone; and
    the spans of the strings, for the text faults."""
    masked, strings = [], []
    in_block = False
    for line in lines:
        out = list(line)
        spans = []
        i = 0
        while i < len(line):
            c = line[i]
            if in_block:
                end = line.find("*/", i)
                stop = len(line) if end < 0 else end + 2
                for j in range(i, stop):
                    out[j] = " "
                in_block = end < 0
                i = stop
                continue
            if line.startswith("//", i):
                for j in range(i, len(line)):
                    out[j] = " "
                break
            if line.startswith("/*", i):
                in_block = True
                continue
            if c in "\"'":
                j = i + 1
                while j < len(line) and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                for k in range(i + 1, min(j, len(line))):
                    out[k] = " "
                if c == '"':
                    spans.append((i, j))
                i = j + 1
                continue
            i += 1
        masked.append("".join(out))
        strings.append(spans)
    return masked, strings


CALL = r"(?:[A-Za-z_]\w*(?:::|\.|->))*[A-Za-z_]\w*\s*\((?:.*)\)"
CALL_STATEMENT = re.compile(r"^(\s*)(" + CALL + r"\s*;)\s*$")
# A call that ends a line after a condition: `if (x) Click();`.
TRAILING_CALL = re.compile(r"(?:\)|\belse)\s+(" + CALL + r"\s*;)\s*$")
NOT_CALLS = re.compile(r"^\s*(?:return|if|for|while|switch|case|delete|throw|sizeof|static_assert)\b")

OPERATORS = [
    # (kind, pattern in masked code, replacement)
    ("compare", " == ", " != "), ("compare", " != ", " == "),
    ("compare", " < ", " <= "), ("compare", " <= ", " < "),
    ("compare", " > ", " >= "), ("compare", " >= ", " > "),
    ("logic", " && ", " || "), ("logic", " || ", " && "),
    ("bits", " ^ ", " | "), ("bits", " | ", " & "), ("bits", " & ", " | "),
    ("bits", " ^= ", " |= "), ("bits", " |= ", " ^= "), ("bits", " &= ", " |= "),
    ("bits", " << ", " >> "), ("bits", " >> ", " << "),
    ("arith", " + ", " - "), ("arith", " - ", " + "),
    ("arith", " += ", " -= "), ("arith", " -= ", " += "),
]

NUMBER = re.compile(r"(?<![\w.])(0[xX][0-9a-fA-F]+|[0-9]+)([uUlL]*)(?![\w.'])")
TABLE_ROW = re.compile(r"^[\s0-9a-fA-FxXuU,{}]*$")
CHARACTER = re.compile(r"'(?:[^'\\]|\\.)+'")


def parenthesised(masked):
    """Whether the call's parentheses, read in masked code, close where it ends."""
    depth = 0
    for c in masked:
        depth += (c == "(") - (c == ")")
        if depth < 0:
            return False
    return depth == 0


def mutants_of(path, text):
    lines = text.split("\n")
    masked, strings = mask(lines)
    found = []

    def add(kind, number, before, after, edits):
        found.append({"file": path, "line": number + 1, "kind": kind,
                      "before": before.strip(), "after": after.strip(), "edits": edits})

    previous_call = None
    for n, (line, code) in enumerate(zip(lines, masked)):
        stripped = code.strip()
        if not stripped or stripped.startswith("#"):
            previous_call = None
            continue
        for kind, pattern, replacement in OPERATORS:
            # Binary operators stand between blanks; a template's brackets do not.
            for m in re.finditer(re.escape(pattern), code):
                new = line[:m.start()] + replacement + line[m.end():]
                add(kind, n, line, new, [(n, new)])
        # A row of a table of numbers is data: each entry one more is enough.
        steps = (1,) if TABLE_ROW.match(code) else (1, -1)
        for m in NUMBER.finditer(code):
            hexadecimal = m.group(1).lower().startswith("0x")
            octal = not hexadecimal and len(m.group(1)) > 1 and m.group(1).startswith("0")
            value = int(m.group(1), 16 if hexadecimal else 8 if octal else 10)
            for step in steps:
                if value + step < 0:
                    continue
                shown = (hex(value + step) if hexadecimal else "0" + oct(value + step)[2:] if octal
                         else str(value + step))
                new = line[:m.start()] + shown + m.group(2) + line[m.end():]
                add("constant", n, line, new, [(n, new)])
        for m in CHARACTER.finditer(line):
            if code[m.start()] != "'" or code[m.end() - 1] != "'":
                continue
            new = line[:m.start()] + f"({m.group(0)} + 1)" + line[m.end():]
            add("constant", n, line, new, [(n, new)])
        for start, end in strings[n]:
            if "extern \"C\"" in line or end >= len(line):
                continue
            new = line[:start + 1] + "X" + line[start + 1:]
            add("text", n, line, new, [(n, new)])

        statement = CALL_STATEMENT.match(code)
        is_call = bool(statement) and not NOT_CALLS.match(code) and parenthesised(statement.group(2))
        if is_call:
            indent = statement.group(1)
            add("call", n, line, indent + "{}", [(n, indent + "{}")])
            if previous_call is not None and previous_call[1] == indent:
                p = previous_call[0]
                add("swap", n, lines[p].strip() + " / " + line, line.strip() + " / " + lines[p],
                    [(p, line), (n, lines[p])])
            previous_call = (n, indent)
        else:
            trailing = TRAILING_CALL.search(code)
            if trailing and parenthesised(trailing.group(1)) and not NOT_CALLS.match(code[trailing.start(1):]):
                new = line[:trailing.start(1)] + "{}" + line[trailing.end(1):]
                add("call", n, line, new, [(n, new)])
            previous_call = None
    return found


def sources():
    for folder in FOLDERS:
        for top, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for name in sorted(files):
                path = os.path.relpath(os.path.join(top, name), ROOT)
                if not name.endswith((".cpp", ".h")) or path in LEFT_ALONE:
                    continue
                if path.startswith(LEFT_ALONE_FOLDERS) and path not in WEB_IN_UNIT_TESTS:
                    continue
                yield path


def all_mutants(only):
    found = []
    for path in sources():
        if only and not any(part in path for part in only.split(",")):
            continue
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            found.extend(mutants_of(path, f.read()))
    for number, mutant in enumerate(found):
        mutant["id"] = number
    return found


# --- Running them --------------------------------------------------------------

def copy_tree(destination):
    def ignore(folder, names):
        if os.path.abspath(folder) == ROOT:
            return [n for n in names if n.startswith("build") or n in (".git", "out")]
        return [n for n in names if n == "node_modules"]
    shutil.copytree(ROOT, destination, ignore=ignore, symlinks=True)


# The unit tests: the main program of them, and the one with its own
# operator new that refuses the picture's memory.
UNIT_TESTS = ["bax_tests", "bax_memory_tests"]


class Worker:
    def __init__(self, folder, jobs, labels=None, sanitize=False, exclude=None):
        self.source = os.path.join(folder, "src")
        self.build = os.path.join(folder, "build")
        self.jobs = jobs
        self.labels = labels
        self.exclude = exclude
        # Afresh every time: a build left by an earlier pass may hold objects
        # of its last mutant, newer than the sources copied back.
        shutil.rmtree(folder, ignore_errors=True)
        copy_tree(self.source)
        environment = dict(os.environ)
        configure = ["cmake", "-S", self.source, "-B", self.build, "-DBAX_WERROR=OFF"]
        if sanitize:
            # As the test command's sanitizer build: clang, AddressSanitizer and
            # UndefinedBehaviorSanitizer, the library's bounds checks.
            environment.update(CC="clang", CXX="clang++")
            configure += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DBAX_SANITIZE=ON"]
        else:
            # Light optimisation builds fast; with it the hardening's
            # fortified functions are in, which the package test asks for.
            configure += ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1"]
        subprocess.run(configure, check=True, stdout=subprocess.DEVNULL, env=environment)
        if not self.make():
            raise SystemExit(f"the unmutated tree does not build in {self.build}")
        started = time.monotonic()
        if self.test(timeout=600)[0] != "passed":
            raise SystemExit("the unit tests fail without any mutant: mend them first")
        self.limit = max(30.0, 10 * (time.monotonic() - started))
        if labels and (not self.make(everything=True) or self.program_tests()[0] != "passed"):
            raise SystemExit(f"the tests labelled {labels} fail without any mutant: mend them first")

    def make(self, everything=False):
        target = [] if everything else ["--target", *UNIT_TESTS]
        done = subprocess.run(["cmake", "--build", self.build, "-j", str(self.jobs), *target],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return done.returncode == 0

    def program_tests(self):
        """The real program's tests (ctest -L labels) after the unit tests let
        a mutant through: "passed" or "failed", and the tests that failed."""
        exclude = ["-E", self.exclude] if self.exclude else []
        done = subprocess.run(["ctest", "-L", self.labels, *exclude, "-j", "4", "--stop-on-failure"],
                              cwd=self.build, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        text = done.stdout.decode(errors="replace")
        failed = sorted(set(re.findall(r"^\s*\d+ - (\S+) \(", text, re.MULTILINE)))
        return ("passed" if done.returncode == 0 else "failed"), failed

    def test(self, timeout=None):
        """"passed", "timed out" or "failed"; and the tests that failed (a
        program that died outright, as a sanitizer ends one, by its name)."""
        failed = []
        for program in UNIT_TESTS:
            try:
                done = subprocess.run([os.path.join(self.build, program), "--gtest_brief=1"],
                                      cwd=self.build, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, timeout=timeout or self.limit)
            except subprocess.TimeoutExpired:
                return "timed out", [program]
            if done.returncode != 0:
                names = re.findall(r"^\[  FAILED  \] (\S+) \(", done.stdout.decode(errors="replace"),
                                   re.MULTILINE)
                failed += sorted(set(names)) or [program]
        return ("failed" if failed else "passed"), failed

    def run(self, mutant):
        path = os.path.join(self.source, mutant["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        for number, text in mutant["edits"]:
            lines[number] = text
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            if not self.make():
                return "did not build", []
            outcome = self.test()
            if outcome[0] != "passed" or not self.labels:
                return outcome
            if not self.make(everything=True):
                return "did not build", []
            return self.program_tests()
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)


def run_all(mutants, folder, workers, jobs, labels, sanitize, exclude):
    os.makedirs(folder, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        crew = list(pool.map(lambda n: Worker(os.path.join(folder, f"worker-{n}"), jobs, labels, sanitize,
                                              exclude),
                             range(workers)))
    free = list(crew)
    lock = threading.Condition()
    done = [0]

    def one(mutant):
        with lock:
            while not free:
                lock.wait()
            worker = free.pop()
        try:
            mutant["outcome"], mutant["failed"] = worker.run(mutant)
        finally:
            with lock:
                free.append(worker)
                done[0] += 1
                lock.notify()
                if done[0] % 25 == 0:
                    print(f"  {done[0]} of {len(mutants)}", file=sys.stderr, flush=True)
                    # What is known so far, should the pass be cut short.
                    with open(os.path.join(folder, "results.json"), "w", encoding="utf-8") as f:
                        json.dump([m for m in mutants if "outcome" in m], f, indent=1, ensure_ascii=False)

    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        list(pool.map(one, mutants))


# --- The table -----------------------------------------------------------------

def caught(mutant):
    return mutant["outcome"] in ("failed", "timed out")


def table(mutants):
    kinds = sorted({m["kind"] for m in mutants})
    rows = [(folder, kind) for folder in FOLDERS for kind in kinds]
    print(f"{'folder':10} {'fault':10} {'tried':>6} {'caught':>7} {'survived':>9} {'no build':>9}")
    totals = [0, 0, 0, 0]
    for folder, kind in rows + [(f, None) for f in FOLDERS]:
        group = [m for m in mutants if m["file"].startswith(folder + "/") and (kind is None or m["kind"] == kind)]
        built = [m for m in group if m["outcome"] != "did not build"]
        if not group:
            continue
        counts = [len(built), sum(map(caught, built)), sum(not caught(m) for m in built),
                  len(group) - len(built)]
        if kind is None:
            totals = [a + b for a, b in zip(totals, counts)]
        print(f"{folder:10} {kind or 'all':10} {counts[0]:6} {counts[1]:7} {counts[2]:9} {counts[3]:9}")
    print(f"{'all':10} {'all':10} {totals[0]:6} {totals[1]:7} {totals[2]:9} {totals[3]:9}")
    survivors = [m for m in mutants if m["outcome"] == "passed"]
    if survivors:
        print("\nSurvived:")
        for m in survivors:
            print(f"  #{m['id']} {m['file']}:{m['line']} {m['kind']}: {m['before']}\n"
                  f"      -> {m['after']}")
    caught_by = {}
    for m in mutants:
        for name in m.get("failed", []):
            caught_by.setdefault(name, []).append(m)
    if caught_by:
        print("\nCaught, by test (failing tests of each caught mutant):")
        for name in sorted(caught_by):
            print(f"  {name}: {len(caught_by[name])}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-mutate"))
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2),
                        help="mutants built and tested at once")
    parser.add_argument("--only", help="only files whose path holds this (or one of these, comma-separated)")
    parser.add_argument("--ids", help="only these mutants, by number: 3,17,40")
    parser.add_argument("--survivors-of", metavar="RESULTS",
                        help="only the mutants that survived in an earlier results.json, where their "
                             "lines still read as they did")
    parser.add_argument("--then", metavar="LABELS",
                        help="try what the unit tests let through on the real program's tests too: "
                             "ctest -L LABELS (for instance 'e2e|faults|install|docs')")
    parser.add_argument("--then-exclude", metavar="REGEX",
                        help="leave these of the --then tests out (ctest -E), for a shorter pass")
    parser.add_argument("--sanitize", action="store_true",
                        help="build as the sanitizer build does (clang, BAX_SANITIZE=ON), which catches "
                             "reads and writes outside a table that the plain build lets pass")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    arguments = parser.parse_args()
    # The tests are started from their own build folder.
    arguments.build = os.path.abspath(arguments.build)

    mutants = all_mutants(arguments.only)
    if arguments.ids:
        wanted = {int(n) for n in arguments.ids.split(",")}
        mutants = [m for m in mutants if m["id"] in wanted]
    if arguments.survivors_of:
        with open(arguments.survivors_of, encoding="utf-8") as f:
            earlier = [m for m in json.load(f) if m["outcome"] == "passed"]
        # Found again by their text, wherever the lines have moved since.
        now = {}
        for m in mutants:
            now.setdefault((m["file"], m["kind"], m["before"], m["after"]), []).append(m)
        again = []
        for m in earlier:
            same = now.get((m["file"], m["kind"], m["before"], m["after"]), [])
            if same:
                again.append(min(same, key=lambda candidate: abs(candidate["line"] - m["line"])))
        mutants = list({m["id"]: m for m in again}.values())
        if len(mutants) < len(earlier):
            print(f"{len(earlier) - len(mutants)} of the {len(earlier)} survivors stand no more "
                  "where they stood", file=sys.stderr)
    if arguments.list:
        for m in mutants:
            print(f"#{m['id']} {m['file']}:{m['line']} {m['kind']}: {m['after']}")
        print(f"{len(mutants)} mutants", file=sys.stderr)
        return
    print(f"{len(mutants)} mutants, {arguments.jobs} at a time, in {arguments.build}", file=sys.stderr)
    run_all(mutants, arguments.build, arguments.jobs, 2, arguments.then, arguments.sanitize,
            arguments.then_exclude)
    with open(os.path.join(arguments.build, "results.json"), "w", encoding="utf-8") as f:
        json.dump(mutants, f, indent=1, ensure_ascii=False)
    table(mutants)


if __name__ == "__main__":
    main()
