# SPDX-License-Identifier: GPL-2.0-or-later
"""The catalogue of the host's texts (po/): the template is what the sources
mark, no sentence a player reads is left unmarked, and the build's checks of
a translation (msgfmt --check and make_catalogue) stop each kind of fault.

Settings from the environment (tests/CMakeLists.txt sets them):
    BAX_SOURCE_DIR      the source tree
    BAX_MAKE_CATALOGUE  the build's make_catalogue
    BAX_CMAKE           cmake, which runs cmake/BaxTemplate.cmake
"""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.environ["BAX_SOURCE_DIR"]
MAKE_CATALOGUE = os.environ["BAX_MAKE_CATALOGUE"]
CMAKE = os.environ.get("BAX_CMAKE", "cmake")

# Sentences in the host's sources that no player reads in bax's own words:
# a library's or the system's diagnostics that stand beside bax's own
# (translated) line, and names of the machine's and the protocols' own.
NOT_FOR_THE_PLAYER = [
    # speech_posix.cpp: what dlopen and dlsym leave unsaid, in their terms.
    " cannot be loaded", " has no ",
    # speech_windows.cpp: COM's and SAPI's failures, with the system's text after them.
    "SAPI's voice cannot speak: ", "no SAPI voice: ",
    # x_display.cpp: the X server's refusal as libxcb words it, looked for in its text.
    "Maximum number of clients",
    # The page's selectors and media query: keys.js's dialogs and buttons,
    # pad.js's touch screen, words.js's parts of a text.
    "#help, #tools, #again, dialog", "(any-pointer: coarse)", ":scope > [data-part]",
]


def entries(path):
    """The (context, id) of each entry of a .po or .pot file but its header."""
    found, context, key, into = [], None, None, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n") + [""]:
            if line.startswith("msgctxt "):
                context, into = _unquote(line[8:]), "context"
            elif line.startswith("msgid "):
                key, into = _unquote(line[6:]), "id"
            elif line.startswith('"') and into == "context":
                context += _unquote(line)
            elif line.startswith('"') and into == "id":
                key += _unquote(line)
            elif line.startswith("msgstr"):
                into = None
            elif not line.strip():
                if key:
                    found.append((context or "", key))
                context, key, into = None, None, None
    return found


def _unquote(quoted):
    escapes = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\"}
    return re.sub(r"\\(.)", lambda m: escapes.get(m.group(1), m.group(1)), quoted.strip()[1:-1])


def literals(text):
    """The string literals of C++ or JavaScript source outside comments,
    each with whether it stands inside a marker's call: _(), N_(), C_(), NC_()."""
    found, calls = [], []  # calls: for each open parenthesis, whether a marker opened it
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i) + 2
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            i = text.find("\n", i)  # a preprocessor line: #include "..."
            i = n if i < 0 else i
        elif c in "\"'`":
            end = i + 1
            while end < n and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            if c == '"' or c == "`":
                found.append((text[i + 1:end], any(calls), text.count("\n", 0, i) + 1))
            i = end + 1
        elif c == "(":
            word = re.search(r"([A-Za-z_][A-Za-z0-9_]*)\s*$", text[max(0, i - 40):i])
            calls.append(word is not None and word.group(1) in ("_", "N_", "C_", "NC_"))
            i += 1
        elif c == ")":
            if calls:
                calls.pop()
            i += 1
        else:
            i += 1
    return found


def sources():
    for folder, dirs, files in os.walk(os.path.join(SOURCE, "host")):
        dirs[:] = [d for d in dirs if d not in ("test", "bench", "node_modules")]
        for name in sorted(files):
            if name.endswith((".cpp", ".h", ".js", ".mjs")):
                yield os.path.join(folder, name)


class CatalogueTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="bax-catalogue-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def test_the_template_is_what_the_sources_mark(self):
        made = os.path.join(self.folder, "bax.pot")
        subprocess.run([CMAKE, f"-DSOURCE_DIR={SOURCE}", f"-DOUTPUT={made}", f"-DMAKE_CATALOGUE={MAKE_CATALOGUE}",
                        "-P", os.path.join(SOURCE, "cmake", "BaxTemplate.cmake")],
                       check=True, capture_output=True)
        committed = os.path.join(SOURCE, "po", "bax.pot")
        new, old = entries(made), entries(committed)
        self.assertEqual([e for e in new if e not in old], [], "texts the template lacks")
        self.assertEqual([e for e in old if e not in new], [], "texts the sources no longer have")
        with open(made, encoding="utf-8") as a, open(committed, encoding="utf-8") as b:
            self.assertEqual(a.read(), b.read(),
                             "po/bax.pot is not as the sources make it: cmake --build build --target bax_template")

    def test_every_sentence_a_player_reads_is_marked(self):
        unmarked = []
        for path in sources():
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for literal, marked, line in literals(text):
                words = re.findall(r"[A-Za-z]{2,}", literal)
                if marked or len(words) < 3 or " " not in literal:
                    continue
                if any(known in literal for known in NOT_FOR_THE_PLAYER):
                    continue
                unmarked.append(f"{os.path.relpath(path, SOURCE)}:{line}: {literal}")
        self.assertEqual(unmarked, [], "texts outside the catalogue")

    # A template of two texts, one with a blank, and translations of it.
    TEMPLATE = ('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
                '#: host/core/usage.cpp\nmsgid "Open"\nmsgstr ""\n\n'
                '#: host/core/usage.cpp\n#, python-brace-format\nmsgid "Dial {dial}"\nmsgstr ""\n')
    HEADER = ('msgid ""\nmsgstr ""\n"Project-Id-Version: bax\\n"\n"PO-Revision-Date: 2026-01-01 00:00+0000\\n"\n'
              '"Last-Translator: the tests\\n"\n"Language-Team: Test\\n"\n"Language: {code}\\n"\n'
              '"MIME-Version: 1.0\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
              '"Content-Transfer-Encoding: 8bit\\n"\n"Plural-Forms: nplurals=1; plural=0;\\n"\n\n')
    GOOD = ('#: host/core/usage.cpp\nmsgid "Open"\nmsgstr "Auf"\n\n'
            '#: host/core/usage.cpp\n#, python-brace-format\nmsgid "Dial {dial}"\nmsgstr "Rad {dial}"\n\n'
            '#: host/core/texts.cpp\nmsgctxt "the name of this language, in it"\nmsgid "English"\nmsgstr "Testisch"\n')
    NAME = '\n#: host/core/texts.cpp\nmsgctxt "the name of this language, in it"\nmsgid "English"\nmsgstr ""\n'

    def check(self, translation, code="xx"):
        """What msgfmt --check and make_catalogue say of a translation: each
        one's status and words."""
        pot = os.path.join(self.folder, "bax.pot")
        po = os.path.join(self.folder, f"{code}.po")
        with open(pot, "w", encoding="utf-8") as f:
            f.write(self.TEMPLATE + self.NAME)
        with open(po, "w", encoding="utf-8") as f:
            f.write(self.HEADER.replace("{code}", code) + translation)
        msgfmt = subprocess.run(["msgfmt", "--check", "--output-file=/dev/null", po],
                                capture_output=True, text=True)
        made = subprocess.run([MAKE_CATALOGUE, pot, os.path.join(self.folder, "catalogue.cpp"), po],
                              capture_output=True, text=True)
        return (msgfmt.returncode, msgfmt.stderr), (made.returncode, made.stderr)

    def test_a_good_translation_passes_both_checks(self):
        (msgfmt, said), (made, told) = self.check(self.GOOD)
        self.assertEqual((msgfmt, made), (0, 0), said + told)
        with open(os.path.join(self.folder, "catalogue.cpp"), encoding="utf-8") as f:
            table = f.read()
        for words in ('"Rad {dial}"', '"Testisch"', '{"xx", "Testisch"}'):
            self.assertIn(words, table)

    def test_each_fault_of_a_translation_stops_the_build(self):
        good = self.GOOD
        cases = [
            ("a text left untranslated", good.replace('msgstr "Auf"', 'msgstr ""'), "has no translation", False),
            ("a text missing", good.replace('msgid "Open"\nmsgstr "Auf"\n', 'msgid "Shut"\nmsgstr "Zu"\n'),
             "has no translation", False),
            ("a blank lost", good.replace('"Rad {dial}"', '"Rad"'), "{names}", True),
            ("a blank added", good.replace('"Rad {dial}"', '"Rad {dial} {digit}"'), "{names}", True),
            ("a blank renamed", good.replace('"Rad {dial}"', '"Rad {rad}"'), "{names}", True),
            ("a text no longer in the template", good + '\nmsgid "Gone"\nmsgstr "Weg"\n',
             "no longer in the template", False),
            ("a translation marked fuzzy", good.replace('msgid "Open"', '#, fuzzy\nmsgid "Open"'),
             "fuzzy", False),
        ]
        for what, translation, told, msgfmtToo in cases:
            with self.subTest(what):
                (msgfmt, said), (made, words) = self.check(translation)
                self.assertNotEqual(made, 0, what)
                self.assertIn(told, words)
                self.assertIn("xx.po", words)
                if msgfmtToo:
                    self.assertNotEqual(msgfmt, 0, f"msgfmt --check let {what} pass")

    def test_a_header_of_another_language_stops_the_build(self):
        (_, _), (made, words) = self.check(self.GOOD.replace("", ""), code="xx")
        self.assertEqual(made, 0, words)
        po = os.path.join(self.folder, "yy.po")
        os.rename(os.path.join(self.folder, "xx.po"), po)
        done = subprocess.run([MAKE_CATALOGUE, os.path.join(self.folder, "bax.pot"),
                               os.path.join(self.folder, "catalogue.cpp"), po], capture_output=True, text=True)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn("Language: xx, not yy", done.stderr)


if __name__ == "__main__":
    unittest.main()
