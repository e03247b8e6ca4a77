# SPDX-License-Identifier: GPL-2.0-or-later
"""No display: without DISPLAY (and no other video driver named), with a
DISPLAY where no X server listens, with an X server that refuses the
connection, with a video driver named that is not there, or with a display
that cannot make the window, bax says so in one line on stderr and ends with
status 2, at once. An invisible driver the player names himself, in a list
too, is his to have."""

import os
import select
import signal
import struct
import subprocess
import tempfile
import time
import unittest

import harness

QUICKLY = 5.0


class RefusingServer:
    """An Xvfb that lets in only clients holding a cookie nobody was given."""

    def __init__(self, folder):
        def field(data):
            return struct.pack(">H", len(data)) + data
        self.auth = os.path.join(folder, "server-auth")
        with open(self.auth, "wb") as f:
            # One entry for any host and display (family 65535), a random cookie.
            f.write(struct.pack(">H", 65535) + field(b"") + field(b"")
                    + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        read, write = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-auth", self.auth, "-nolisten", "tcp",
                 "-screen", "0", "800x600x24"],
                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write)
        number = b""
        try:
            while not number.endswith(b"\n"):
                if not select.select([read], [], [], 20)[0]:
                    raise harness.HarnessError("Xvfb gave no display number")
                chunk = os.read(read, 64)
                if not chunk:
                    raise harness.HarnessError("Xvfb ended before it was ready")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class NoDisplayTest(unittest.TestCase):
    def test_one_line_and_a_failing_status(self):
        base = plain_environment()
        with tempfile.TemporaryDirectory(prefix="bax-nodisplay-") as empty, \
                harness.XServer() as served:
            refusing = RefusingServer(empty)
            self.addCleanup(refusing.close)
            # Each case's environment is made just before its run, so that the
            # display nobody serves is looked for at the last moment; `words`
            # are what the line must hold besides the program's name.
            cases = [
                ("no DISPLAY", lambda: {}, lambda env: ["display", "SDL_VIDEODRIVER"]),
                ("a DISPLAY nobody serves", lambda: {"DISPLAY": harness.unserved_display()},
                 lambda env: ["display"]),
                ("a Wayland socket that is not there", lambda: {"XDG_RUNTIME_DIR": empty,
                                                                "WAYLAND_DISPLAY": "wayland-0"},
                 lambda env: ["display"]),
                # libX11 says so itself; bax makes its words part of its own line.
                ("an X server that refuses the connection",
                 lambda: {"DISPLAY": refusing.display,
                          "XAUTHORITY": os.path.join(empty, "no-cookies")},
                 lambda env: ["display", f"({first_x_complaint(env)})"]),
                # SDL's own reason names the driver it could not find.
                ("a video driver that is not there", lambda: {"SDL_VIDEODRIVER": "none-such"},
                 lambda env: ["video", "none-such"]),
                # A display whose server cannot make the window: a visual it does not have.
                ("a window the display cannot make",
                 lambda: {"DISPLAY": served.display, "SDL_VIDEO_X11_WINDOW_VISUALID": "0x7fffffff"},
                 lambda env: ["window", "opened"]),
            ]
            for what, environment, words in cases:
                with self.subTest(what):
                    env = dict(base, **environment())
                    started = time.monotonic()
                    try:
                        done = subprocess.run([harness.binary(), "1234"], env=env,
                                              stdin=subprocess.DEVNULL, capture_output=True,
                                              timeout=30)
                    except subprocess.TimeoutExpired:
                        self.fail("bax was still running 30 s later")
                    took = time.monotonic() - started
                    lines = done.stderr.decode(errors="replace").strip().splitlines()
                    # The status that tells a script it was the display, not the game.
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(len(lines), 1, lines)
                    self.assertTrue(lines[0].startswith("bax: "), lines[0])
                    self.assertNotIn("()", lines[0])
                    for word in words(env):
                        self.assertIn(word, lines[0])
                    self.assertEqual(done.stdout, b"")
                    self.assertLess(took, QUICKLY, f"it took {took:.2f} s")

    def test_an_invisible_driver_named_by_the_player_is_used(self):
        # SDL takes the first driver of the list that opens: here the last.
        bax = subprocess.Popen([harness.binary(), "1234"],
                               env=dict(plain_environment(), SDL_VIDEODRIVER="x11,offscreen",
                                        SDL_AUDIODRIVER="dummy"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            time.sleep(1.5)
            self.assertIsNone(bax.poll(), "bax did not stay to be played")
            # A run that is under way ends quietly when asked to.
            bax.send_signal(signal.SIGTERM)
            out, err = bax.communicate(timeout=10)
        finally:
            if bax.poll() is None:
                bax.kill()
                bax.communicate()
        self.assertEqual((bax.returncode, out, err), (0, b"", b""))


def plain_environment():
    """This environment without a display, a Wayland socket or any setting of
    SDL's or bax's own."""
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XAUTHORITY")
            and not k.startswith(("SDL_", "BAX_"))}


def first_x_complaint(env):
    """What libX11 itself says first when another client cannot connect."""
    done = subprocess.run(["xdpyinfo"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30)
    return done.stderr.decode(errors="replace").splitlines()[0]


if __name__ == "__main__":
    unittest.main()
