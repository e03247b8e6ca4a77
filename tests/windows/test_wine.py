# SPDX-License-Identifier: GPL-2.0-or-later
"""bax.exe from the Windows zip, under Wine in an X server of its own, as a
Windows player meets it: the window, the keys that open `bax.exe 1234`, F12's
files in the Pictures folder, the settings file (in UTF-8 or UTF-16, and the
line a bax.conf.txt gives), the scale and full screen, its help, a close, no
sound device, Ctrl+C in the console it was started from, and a message box
when it cannot start with no console to say so in.

Settings from the environment (the windows.play test sets them):
    BAX_WINDOWS_ZIP    the zip, unpacked here as a player would
    BAX_WINE_PREFIX    a Wine prefix made fresh for the tests (wine.py fresh)
    BAX_E2E_REFERENCE  the e2e_reference helper of a build for this machine
    BAX_SOURCE_DIR     the source tree, for docs/lock.png
"""

import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import wine  # noqa: E402

SOLVE = harness.SOLVE_1234
# Wine takes a few seconds to start a program the first time in a prefix,
# more on a busy machine.
START = 90


def windows_path(path):
    """How a program under Wine names a file of this machine."""
    return "Z:" + path.replace("/", "\\")


class WineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = os.environ["BAX_WINE_PREFIX"]
        cls.folder = tempfile.mkdtemp(prefix="bax-wine-")
        with zipfile.ZipFile(os.environ["BAX_WINDOWS_ZIP"]) as archive:
            archive.extractall(cls.folder)
        cls.exe = os.path.join(cls.folder, "bax.exe")
        # Room for the window at scale 2.
        cls.x = harness.XServer(size="1600x1000x24")

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def wine_env(self, extra=None):
        env = {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": wine.OVERRIDES,
               # SDL's own choice, Windows' window system, which Wine gives.
               "SDL_VIDEODRIVER": None}
        env.update(extra or {})
        return env

    def plain_env(self, extra):
        """The environment of a run started without the harness's Bax."""
        env = harness.english({k: v for k, v in self.x.env.items() if not k.startswith(("BAX_", "SDL_"))})
        for key, value in self.wine_env(extra).items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def start(self, args=("1234",), env=None, **options):
        bax = harness.Bax(self.x, list(args), program=[wine.WINE, self.exe], drive="Z:",
                          env=self.wine_env(env), **options)
        self.addCleanup(bax.close)
        bax.window(timeout=START)
        return bax

    def test_solved_by_keys(self):
        bax = self.start()
        bax.wait_for_title(timeout=START)
        closed = bax.wait_for_dials([2, 3, 4, 5], timeout=60)
        self.assertEqual(closed.differences(harness.dial_screen([2, 3, 4, 5])), [],
                         "the lock is not the picture at its place with the dials 2 3 4 5")
        bax.play(SOLVE[:-1])
        bax.key(SOLVE[-1][0])
        bax.wait_for_screen(lambda image: harness.is_opened_lock(image, SOLVE[-1][1]), 20,
                            "the opened lock")
        self.assertEqual(bax.wait_exit(timeout=30), 0)
        self.assertEqual(bax.stderr().strip(), "")
        samples = bax.samples()
        self.assertGreater(len(samples), harness.SAMPLE_RATE, "the sound device hardly ran")
        self.assertEqual(harness.tones(samples), [], "a lock with a command line made a sound")

    def test_screenshots_in_the_pictures_folder_then_a_close(self):
        pictures = wine.user_folder(self.prefix, "Pictures")
        for name in os.listdir(pictures):
            os.unlink(os.path.join(pictures, name))
        bax = self.start(fast=True)
        bax.wait_for_dials([2, 3, 4, 5], timeout=60)
        lock = harness.read_png(os.path.join(os.environ["BAX_SOURCE_DIR"], "docs", "lock.png"))
        for number in (1, 2):
            name = f"bax-{number:04d}.png"
            bax.key("F12")
            line = harness.wait_until(
                lambda: [line for line in bax.stderr().splitlines() if name in line], 30,
                f"the line for {name}")
            self.assertRegex(line[0], r"^bax: screenshot saved as C:\\users\\[^\\]+\\Pictures\\"
                             + name + "$")
            shot = harness.read_png(os.path.join(pictures, name))
            self.assertEqual(shot.differences(lock), [], f"{name} is not docs/lock.png")
        self.assertEqual(sorted(os.listdir(pictures)), ["bax-0001.png", "bax-0002.png"])
        bax.request_close()
        self.assertEqual(bax.wait_exit(timeout=30), 0)

    def window_size(self, window):
        done = subprocess.run(["xwininfo", "-id", str(window)], env=self.x.env,
                              capture_output=True, timeout=10, check=True)
        text = done.stdout.decode()
        return int(text.split("Width:")[1].split()[0]), int(text.split("Height:")[1].split()[0])

    def test_the_settings_file_the_scale_and_alt_enter(self):
        # The settings file in the roaming application data, as Notepad
        # writes it: a byte order mark and Windows' line ends.
        path = os.path.join(self.settings_folder(), "bax.conf")
        with open(path, "wb") as f:
            f.write(b"\xef\xbb\xbf# bax's settings\r\nscale = 2\r\n")
        self.addCleanup(os.unlink, path)
        bax = self.start(fast=True, env={"BAX_SCALE": None})
        window = bax.window()

        def dials_at(x, y):
            def shown(image):
                screen = harness.unscaled(image, x, y, 2)
                return screen is not None and harness.read_dials(screen) == [2, 3, 4, 5]
            return shown
        harness.wait_until(lambda: self.window_size(window) == (1280, 800), 30, "a window at scale 2")
        bax.wait_for_screen(dials_at(0, 0), 60, "the dials at scale 2")
        # Full screen keeps the whole scale, the screen in the middle.
        bax.key("alt+Return")
        harness.wait_until(lambda: self.window_size(window) == (1600, 1000), 30, "full screen")
        x, y, scale = harness.placement(1600, 1000)
        self.assertEqual(scale, 2)
        bax.wait_for_screen(dials_at(x, y), 30, "the dials in full screen")
        bax.key("alt+Return")
        harness.wait_until(lambda: self.window_size(window) == (1280, 800), 30, "the window again")
        bax.request_close()
        self.assertEqual(bax.wait_exit(timeout=30), 0)
        self.assertEqual(bax.stderr().strip(), "")

    def settings_folder(self):
        """The Wine user's %APPDATA%\\bax, as Linux sees it."""
        folder = os.path.join(wine.user_folder(self.prefix, "AppData"), "Roaming", "bax")
        os.makedirs(folder, exist_ok=True)
        return folder

    def test_a_settings_file_saved_as_utf16(self):
        # Notepad's "UTF-16 LE", the "Unicode" of older ones: its mark, two
        # bytes a character, and Windows' line ends.
        path = os.path.join(self.settings_folder(), "bax.conf")
        with open(path, "wb") as f:
            f.write("\ufeff# bax's settings, in Unicode\r\nscale = 1\r\n".encode("utf-16-le"))
        self.addCleanup(os.unlink, path)
        bax = self.start(fast=True, env={"BAX_SCALE": None})
        window = bax.window()
        harness.wait_until(lambda: self.window_size(window) == (640, 400), 30, "a window at scale 1")
        bax.request_close()
        self.assertEqual(bax.wait_exit(timeout=30), 0)
        self.assertEqual(bax.stderr().strip(), "")

    def test_help_speaks_of_windows(self):
        done = subprocess.run([wine.WINE, self.exe, "--help"], env=self.plain_env({}),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=START)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        text = done.stdout.decode().replace("\r\n", "\n")
        self.assertTrue(text.startswith("Usage: bax.exe [COMBINATION]\n"), text)
        for words in ('"bax.exe 1234" is practice', "More is told in README.txt beside bax.exe."):
            self.assertIn(words, text)
        for words in ("bax(6)", "manual page", '"bax ', ".config"):
            self.assertNotIn(words, text)
        # The settings file it names is the one it reads: the Wine user's
        # roaming application data.
        named = re.search(r"^Settings file: (.*)$", text, re.MULTILINE).group(1)
        user = os.path.basename(wine.user_folder(self.prefix))
        self.assertEqual(named, f"C:\\users\\{user}\\AppData\\Roaming\\bax\\bax.conf")

    def japanese(self):
        """The environment of a Japanese Windows, as Wine makes it from the
        locale: LANG=ja_JP.UTF-8, with the locale made for the test (Wine
        takes its languages from the C library's locale, which must exist)."""
        locales = os.path.join(self.folder, "locales")
        if not os.path.isdir(os.path.join(locales, "ja_JP.UTF-8")):
            os.makedirs(locales, exist_ok=True)
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", os.path.join(locales, "ja_JP.UTF-8")],
                           check=True, capture_output=True, timeout=120)
        return {"LANG": "ja_JP.UTF-8", "LOCPATH": locales}

    def test_help_in_japanese_to_a_pipe_and_to_the_console(self):
        # Windows in Japanese: the help in Japanese, as UTF-8 to a pipe.
        done = subprocess.run([wine.WINE, self.exe, "--help"], env=self.plain_env(self.japanese()),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=START)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        text = done.stdout.decode("utf-8").replace("\r\n", "\n")
        said = ("使用法: bax.exe [組み合わせ番号]\n",
                "「bax.exe 1234」は、組み合わせ番号がわかっている練習です。",
                "例：組み合わせ番号が 1 2 3 4 で、ダイヤルが 2 5 5 0 のとき",
                "詳しくは、bax.exe と同じフォルダーにある README-ja.txt を読んでください。")
        self.assertTrue(text.startswith(said[0]), text[:200])
        for words in said:
            self.assertIn(words, text)
        # The language setting outweighs Windows'.
        done = subprocess.run([wine.WINE, self.exe, "--help"], env=self.plain_env({**self.japanese(), "BAX_LANGUAGE": "en"}),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=START)
        self.assertTrue(done.stdout.decode("utf-8").startswith("Usage: bax.exe [COMBINATION]"))

        # In Command Prompt in a terminal, the console shows the same
        # characters, whatever its code page (Wine's console draws them a
        # character at a time, with cursor moves for the blanks).
        status, shown = self.in_terminal(["--help"], self.japanese())
        self.assertEqual(status, 0)
        console = re.sub(r"\s", "", shown)
        for words in said:
            self.assertIn(re.sub(r"\s", "", words), console)

    def test_a_bax_conf_txt_is_named_in_the_console(self):
        # Notepad's name for a new bax.conf, which is not read: the console
        # the game was started from says so.
        path = os.path.join(self.settings_folder(), "bax.conf.txt")
        with open(path, "wb") as f:
            f.write(b"scale = 3\r\n")
        self.addCleanup(os.unlink, path)
        for _ in range(3):
            status, text = self.ctrl_c_once()
            if status != -signal.SIGKILL:
                break
        self.assertEqual(status, 0)
        user = os.path.basename(wine.user_folder(self.prefix))
        said = (f"bax: C:\\users\\{user}\\AppData\\Roaming\\bax\\bax.conf.txt is not read: rename it "
                'bax.conf, without .txt (Notepad adds it unless the type is "All files")')
        # Wine's console wraps the long line, with cursor moves for the blanks.
        self.assertIn(re.sub(r"\s", "", said), re.sub(r"\s", "", text))

    def test_a_close_during_the_title(self):
        bax = self.start()
        bax.wait_for_title(timeout=START)
        bax.request_close()
        self.assertEqual(bax.wait_exit(timeout=30), 0)

    def test_plays_on_without_a_sound_device(self):
        bax = self.start(fast=True, sound=None)
        bax.wait_for_dials([2, 3, 4, 5], timeout=60)
        bax.key(*[key for key, _ in SOLVE])
        self.assertEqual(bax.wait_exit(timeout=30), 0)
        lines = bax.stderr().strip().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("silent", lines[0])

    def find_window(self, timeout):
        """The one window named BAX on the server (its program is Wine's
        start's child, so not found by process)."""
        def find():
            done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^BAX$"],
                                  env=self.x.env, capture_output=True, timeout=10)
            ids = done.stdout.split()
            return int(ids[0]) if len(ids) == 1 else None
        return harness.wait_until(find, timeout, "a window named BAX", interval=0.1)

    def test_ctrl_c_in_the_console_it_was_started_from(self):
        # Now and then Wine itself ends the Command Prompt by SIGKILL as the
        # Ctrl+C reaches it, before it passes bax's status on: no Windows
        # program's exit looks so, and it tells nothing of bax: again.
        for _ in range(3):
            status, text = self.ctrl_c_once()
            if status != -signal.SIGKILL:
                break
        self.assertEqual(status, 0)
        # Its one line reached the console: the lines of a program started
        # from a terminal go to that terminal. (Wine's console draws them
        # a character at a time, with cursor moves for the blanks.)
        self.assertIn("bax:thesounddevicecannotbeopened", text.replace(" ", ""))
        self.assertIn("thetonesaresilent", text.replace(" ", ""))

    def in_terminal(self, arguments, env, while_running=lambda master: None):
        """bax.exe with `arguments` started by Command Prompt in a terminal of
        its own, `while_running(master)` done meanwhile; the Command Prompt's
        status (bax's, which start /wait passes on) and what the terminal
        showed, without its cursor moves."""
        master, slave = os.openpty()

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
        process = subprocess.Popen([wine.WINE, "cmd", "/c", "start", "/wait", windows_path(self.exe), *arguments],
                                   env=self.plain_env(env), stdin=slave, stdout=slave, stderr=slave,
                                   preexec_fn=own_terminal)
        os.close(slave)
        said = []

        def read():
            while True:
                try:
                    chunk = os.read(master, 4096)
                except OSError:
                    return
                if not chunk:
                    return
                said.append(chunk)
        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        try:
            while_running(master)
            status = process.wait(timeout=START)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            reader.join(timeout=5)
            os.close(master)
        return status, re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", b"".join(said).decode(errors="replace"))

    def ctrl_c_once(self):
        """bax.exe 1234 in a terminal of its own (in_terminal), Ctrl+C typed
        there once the dials show."""
        def ctrl_c(master):
            window = self.find_window(START)

            def dials():
                done = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                                      env=self.x.env, capture_output=True, timeout=10)
                return done.returncode == 0 and harness.read_dials(
                    harness.parse_ppm(done.stdout)) == [2, 3, 4, 5]
            harness.wait_until(dials, 60, "the dials 2 3 4 5")
            os.write(master, b"\x03")
        return self.in_terminal(["1234"], {"BAX_FAST": "1", "BAX_SCALE": "1"}, ctrl_c)

    def test_a_message_box_when_nobody_would_read_the_error(self):
        # Started as Explorer starts it: no console and no standard handles.
        env = self.plain_env({"SDL_VIDEODRIVER": "none-such"})
        process = subprocess.Popen([wine.WINE, "start", "/wait", "/unix", self.exe, "1234"],
                                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            box = self.find_window(START)
            done = subprocess.run(["xwininfo", "-id", str(box)], env=self.x.env,
                                  capture_output=True, timeout=10, check=True)
            width = int(done.stdout.decode().split("Width:")[1].split()[0])
            self.assertLess(width, harness.WIDTH, "the window is the game's, not a message box")
            # Return on its button, again until it is taken: a box just
            # mapped may not take keys yet.
            def answered():
                subprocess.run(["xdotool", "key", "--window", str(box), "Return"],
                               env=self.x.env, timeout=10, capture_output=True)
                try:
                    return process.wait(timeout=2) is not None
                except subprocess.TimeoutExpired:
                    return False
            harness.wait_until(answered, 60, "the message box to be answered")
            self.assertEqual(process.returncode, 2)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


if __name__ == "__main__":
    unittest.main()
