# SPDX-License-Identifier: GPL-2.0-or-later
"""The window on the desktop: its icon when run straight from the build
folder, its minimum size (and no largest) in the size hints, the whole
screen when it is made smaller all the same, an X server without GL or
RandR, a scale the desktop cannot hold; the settings file as
the real program reads it; and the command line's two host options."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness
from harness import BLACK, WHITE


def folder(test):
    path = tempfile.mkdtemp(prefix="bax-e2e-desktop-")
    test.addCleanup(shutil.rmtree, path, True)
    return path


def settings_home(test, text):
    """An XDG_CONFIG_HOME whose bax/bax.conf holds `text`."""
    home = folder(test)
    os.mkdir(os.path.join(home, "bax"))
    with open(os.path.join(home, "bax", "bax.conf"), "w") as f:
        f.write(text)
    return home


def window_size(bax):
    """The window's size, or None when the window found is gone (a renderer
    may make it anew): it is looked up again next time."""
    image = bax.grab()
    return (image.width, image.height) if image is not None else None


def lit_box(image):
    """The smallest box (x0, y0, x1, y1) holding every dot that is not black;
    None for a black image, as a window is between a resize and its redraw."""
    xs, ys = [], []
    for y in range(image.height):
        row = image.crop(0, y, image.width, 1)
        if row.colours() != {bytes(BLACK)}:
            ys.append(y)
            for x in range(image.width):
                if row.pixel(x, 0) != BLACK:
                    xs.append(x)
    if not xs:
        return None
    return min(xs), min(ys), max(xs), max(ys)


class WindowTest(unittest.TestCase):
    def test_the_icon_from_the_build_folder(self):
        program = os.environ.get("BAX_E2E_BUILD_BINARY")
        icon = os.environ.get("BAX_E2E_ICON")
        if not program or not icon:
            self.fail("BAX_E2E_BUILD_BINARY and BAX_E2E_ICON name no program and icon")
        with harness.XServer() as x, harness.Bax(x, ["1234"], fast=True, program=program) as bax:
            bax.wait_for_dials([2, 3, 4, 5])
            said = bax.xprop("_NET_WM_ICON", "32c")
            values = [int(v) for v in re.findall(r"\d+", said.split("=", 1)[-1])]
            self.assertGreaterEqual(len(values), 2, f"no icon on the window: {said.strip()}")
            width, height, pixels = values[0], values[1], values[2:]
            self.assertEqual((width, height), (128, 128))
            self.assertEqual(len(pixels), width * height)
            # The same drawing as the installed icon of that size, dot for dot.
            rgba = harness._run(["convert", icon, "-depth", "8", "rgba:-"]).stdout
            expected = [rgba[i + 3] << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]
                        for i in range(0, len(rgba), 4)]
            self.assertEqual(pixels, expected, "the window's icon is not the installed icon")
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)

    def test_the_minimum_size_and_a_window_made_smaller_all_the_same(self):
        with harness.XServer() as x, harness.Bax(x, ["1234"], fast=True) as bax:
            bax.wait_for_dials([2, 3, 4, 5])
            hints = bax.xprop("WM_NORMAL_HINTS")
            self.assertIn("program specified minimum size: 640 by 400", hints)
            # and no largest size: a window manager lets the player make it larger.
            self.assertNotIn("maximum size", hints)

            full = lit_box(harness.dial_screen([2, 3, 4, 5]))
            # Without a window manager nothing holds the window to its hints:
            # made smaller, it shows all of the screen, smaller, in its
            # proportions, in the middle, its dots the machine's two colours.
            for width, height in [(320, 200), (400, 200), (320, 300), (639, 399), (200, 125)]:
                with self.subTest(size=f"{width}x{height}"):
                    harness._run(["xdotool", "windowsize", "--sync", str(bax.window()), str(width),
                                  str(height)], env=x.env)
                    factor = min(width / 640, height / 400)
                    w, h = int(640 * factor), int(400 * factor)
                    left, top = (width - w) // 2, (height - h) // 2
                    expected = [left + full[0] * factor, top + full[1] * factor,
                                left + full[2] * factor, top + full[3] * factor]

                    def shrunk():
                        image = bax.screenshot()
                        if (image.width, image.height) != (width, height):
                            return None
                        box = lit_box(image)
                        if box is None:
                            return None
                        near = all(abs(a - b) <= 2 for a, b in zip(box, expected))
                        return image if near else None
                    image = harness.wait_until(shrunk, 60, f"the whole screen in {width} x {height}")
                    self.assertEqual(image.colours(), {bytes(BLACK), bytes(WHITE)})
            harness._run(["xdotool", "windowsize", "--sync", str(bax.window()), "640", "400"], env=x.env)
            bax.wait_for_dials([2, 3, 4, 5])
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
            self.assertEqual(bax.stderr().strip(), "")

    def test_an_x_server_without_gl_or_randr(self):
        # As on a remote display or a virtual desktop: SDL draws without GL,
        # and what the X library says of the missing RandR is the player's
        # to read, as a start that works holds nothing back.
        with harness.XServer(without=["GLX", "RANDR"]) as x, \
                harness.Bax(x, ["1234"], fast=True) as bax:
            image = bax.wait_for_dials([2, 3, 4, 5])
            self.assertEqual(image.differences(harness.dial_screen([2, 3, 4, 5])), [])
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
            lines = bax.stderr().strip().splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn('extension "RANDR" missing', lines[0])

    def test_a_scale_the_desktop_cannot_hold(self):
        cases = [
            # (what, variables, settings file, Xvfb's screen, window, what bax says)
            ("asked by the variable", {"BAX_SCALE": "4"}, None, "1024x768x24", (640, 400),
             "bax: scale 4 needs a window of 2560 x 1600, larger than the desktop's 1024 x 768; "
             "using scale 1"),
            ("asked in the file", {"BAX_SCALE": None}, "scale = 3\n", "1600x1000x24", (1280, 800),
             "bax: scale 3 needs a window of 1920 x 1200, larger than the desktop's 1600 x 1000; "
             "using scale 2, the largest that fits"),
            ("the default, without a word", {"BAX_SCALE": None}, None, "1024x768x24", (640, 400), ""),
            ("a scale that fits, from the file", {"BAX_SCALE": None}, "scale = 2\n", "1600x1000x24",
             (1280, 800), ""),
        ]
        for what, variables, file, screen, size, said in cases:
            env = dict(variables)
            if file is not None:
                env["XDG_CONFIG_HOME"] = settings_home(self, file)
            with self.subTest(what), harness.XServer(size=screen) as x, \
                    harness.Bax(x, ["1234"], fast=True, env=env) as bax:
                bax.window()
                harness.wait_until(lambda: window_size(bax) == size, 60, f"a window of {size}")
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)
                self.assertEqual(bax.stderr().strip(), said)


class SettingsFileTest(unittest.TestCase):
    def test_the_real_program_reads_the_file_and_the_environment_wins(self):
        text = ("# the player's settings\n"
                "show_selected = 1\n"
                "volume = 0\n"
                "\n"
                "scale = 2  # the window twice the screen\n"
                "shwo_click = 1\n")
        home = settings_home(self, text)
        path = os.path.join(home, "bax", "bax.conf")
        with harness.XServer(size="1600x1000x24") as x:
            # The file alone: scale 2, the mark, silence, one warning for its sixth line.
            with harness.Bax(x, ["1234"], fast=True,
                             env={"XDG_CONFIG_HOME": home, "BAX_SCALE": None}) as bax:
                bax.window()
                harness.wait_until(lambda: window_size(bax) == (1280, 800), 60, "the file's scale")
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)
                self.assertEqual(bax.stderr().strip(),
                                 f"bax: {path}:6: no setting is called \"shwo_click\"; ignoring the line")
            # The variables over it: scale 1 and no mark.
            with harness.Bax(x, ["1234"], fast=True,
                             env={"XDG_CONFIG_HOME": home, "BAX_SHOW_SELECTED": "0"}) as bax:
                image = bax.wait_for_dials([2, 3, 4, 5])
                self.assertEqual((image.width, image.height), (640, 400))
                self.assertEqual(image.differences(harness.dial_screen([2, 3, 4, 5])), [])
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)

    def test_a_file_that_cannot_be_read_is_one_warning_and_the_game_goes_on(self):
        cases = ["a folder", "a pipe"]
        with harness.XServer() as x:
            for what in cases:
                home = folder(self)
                os.mkdir(os.path.join(home, "bax"))
                path = os.path.join(home, "bax", "bax.conf")
                if what == "a folder":
                    os.mkdir(path)
                else:
                    # Nobody writes to it: reading it would hold the game's start for ever.
                    os.mkfifo(path)
                self.assertTrue(os.path.isdir(path) or stat.S_ISFIFO(os.stat(path).st_mode))
                with self.subTest(what), harness.Bax(x, ["1234"], fast=True,
                                                     env={"XDG_CONFIG_HOME": home}) as bax:
                    bax.wait_for_dials([2, 3, 4, 5])
                    bax.request_close()
                    self.assertEqual(bax.wait_exit(), 0)
                    self.assertEqual(bax.stderr().strip(),
                                     f"bax: the settings file {path} is not a file; not reading it")


class OptionsTest(unittest.TestCase):
    def run_alone(self, arguments, stdout=subprocess.PIPE, env=None):
        # No display at all: a window would not open, and status 2 would say so.
        extra = env or {}
        env = harness.english({k: v for k, v in os.environ.items()
                               if k not in ("DISPLAY", "WAYLAND_DISPLAY") and not k.startswith(("BAX_", "SDL_"))})
        env.update(extra)
        # A settings folder that is surely not there (in a folder of the
        # test's own), unless the test gives one.
        self.config = extra.get("XDG_CONFIG_HOME") or os.path.join(folder(self), "missing", "config")
        env["XDG_CONFIG_HOME"] = self.config
        return subprocess.run([harness.binary(), *arguments], env=env, stdin=subprocess.DEVNULL,
                              stdout=stdout, stderr=subprocess.PIPE, timeout=20)

    def test_help_and_version_as_the_whole_command_line(self):
        done = self.run_alone(["--help"])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, b"")
        text = done.stdout.decode()
        self.assertTrue(text.startswith("Usage: bax [COMBINATION]\n"), text)
        for word in ("Left, Right", "Up, Down", "F12", "bax 1234", "show_click", "hold",
                     f"Settings file: {self.config}/bax/bax.conf"):
            self.assertIn(word, text)

        done = self.run_alone(["--version"])
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertEqual(done.stdout.decode(), f"bax {os.environ.get('BAX_E2E_VERSION', '')}\n")

        # Output that cannot be written: one line, and no success.
        with open("/dev/full", "wb") as full:
            done = self.run_alone(["--help"], stdout=full)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(),
                         "bax: cannot write to standard output (No space left on device)\n")

    def test_the_help_and_the_lines_in_the_players_language(self):
        japanese, english = "使用法: bax [組み合わせ番号]\n", "Usage: bax [COMBINATION]\n"
        cases = [
            # (what, variables, settings file, the help's first line)
            ("LANG", {"LANG": "ja_JP.UTF-8"}, None, japanese),
            # qaa is a code kept for local use: no language of the catalogue.
            ("LANGUAGE's list, first", {"LANG": "qab_QM.UTF-8", "LANGUAGE": "qaa:ja"}, None, japanese),
            ("LANGUAGE in the C locale, as gettext", {"LANG": "C", "LANGUAGE": "ja"}, None, english),
            ("LC_ALL over LANG", {"LANG": "ja_JP.UTF-8", "LC_ALL": "en_US.UTF-8"}, None, english),
            ("a language bax has no texts for", {"LANG": "qaa_QM.UTF-8"}, None, english),
            ("the file's over the system's", {"LANG": "ja_JP.UTF-8"}, "language = en\n", english),
            ("the file's alone", {}, "language = ja\n", japanese),
            ("the variable's over the file's", {"BAX_LANGUAGE": "ja"}, "language = en\n", japanese),
        ]
        for what, variables, file, first in cases:
            with self.subTest(what):
                env = dict(variables)
                if file is not None:
                    env["XDG_CONFIG_HOME"] = settings_home(self, file)
                done = self.run_alone(["--help"], env=env)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(done.stdout.decode().startswith(first), done.stdout.decode()[:200])

        # The Japanese help as a player reads it, and the one-line messages in Japanese too.
        done = self.run_alone(["--help"], env={"LANG": "ja_JP.UTF-8"})
        text = done.stdout.decode()
        for words in ("「bax」と起動すると、組み合わせ番号はランダムに決まります。",
                      "例：組み合わせ番号が 1 2 3 4 で、ダイヤルが 2 5 5 0 のとき",
                      "「bax 1234」は、組み合わせ番号がわかっている練習です。",
                      "  language       コード 表示と読み上げの言語（既定値 システムの言語）",
                      f"設定ファイル: {self.config}/bax/bax.conf",
                      "詳しくは、マニュアルページ bax(6) を読んでください。"):
            self.assertIn(words, text)
        with open("/dev/full", "wb") as full:
            done = self.run_alone(["--help"], stdout=full, env={"LANG": "ja_JP.UTF-8"})
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.decode(), "bax: 標準出力に書き込めません（No space left on device）\n")
        done = self.run_alone(["1234"], env={"LANG": "ja_JP.UTF-8"})
        self.assertEqual(done.returncode, 2)
        self.assertTrue(done.stderr.decode().startswith("bax: ディスプレイを開けません（"), done.stderr.decode())

    def test_the_trace_is_made_for_a_game_and_for_nothing_else(self):
        # --help and --version leave a trace file alone; a trace that cannot
        # be made is one line, and the game goes on (here to its missing
        # display, which is the run's next line).
        trace = os.path.join(folder(self), "trace")
        with open(trace, "w") as f:
            f.write("left alone\n")
        for arguments in (["--help"], ["--version"]):
            done = self.run_alone(arguments, env={"BAX_TRACE": trace})
            self.assertEqual((done.returncode, done.stderr), (0, b""))
            with open(trace) as f:
                self.assertEqual(f.read(), "left alone\n", arguments)
        missing = os.path.join(folder(self), "missing", "trace")
        done = self.run_alone(["1234"], env={"BAX_TRACE": missing})
        lines = done.stderr.decode().splitlines()
        self.assertEqual(done.returncode, 2, lines)
        self.assertEqual(lines[0], f'bax: BAX_TRACE="{missing}" cannot be written; no trace')
        self.assertTrue(lines[1].startswith("bax: no display could be opened"), lines)

    def test_every_other_command_line_is_a_combination(self):
        cases = [["--h"], ["--", "help"], ["--help", "1"], ["--version", "--help"], ["--HELP"],
                 ["-help"]]
        with harness.XServer() as x:
            for arguments in cases:
                with self.subTest(arguments), harness.Bax(x, arguments, fast=True) as bax:
                    # Their first four characters are no digits: the lock 0000.
                    bax.wait_for_dials([1, 1, 1, 1])
                    bax.request_close()
                    self.assertEqual(bax.wait_exit(), 0)
                    self.assertEqual(bax.stderr().strip(), "")


if __name__ == "__main__":
    unittest.main()
