# SPDX-License-Identifier: GPL-2.0-or-later
"""No display: without DISPLAY (and no other video driver named), with a
DISPLAY where no X server listens, or with an X server that refuses the
connection, bax says so in one line on stderr and ends with a non-zero
status, at once."""

import os
import select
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
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XAUTHORITY")
                and not k.startswith(("SDL_", "BAX_"))}
        with tempfile.TemporaryDirectory(prefix="bax-nodisplay-") as empty:
            refusing = RefusingServer(empty)
            self.addCleanup(refusing.close)
            # Each case's environment is made just before its run, so that the
            # display nobody serves is looked for at the last moment.
            cases = [
                ("no DISPLAY", lambda: {}),
                ("a DISPLAY nobody serves", lambda: {"DISPLAY": harness.unserved_display()}),
                ("a Wayland socket that is not there", lambda: {"XDG_RUNTIME_DIR": empty,
                                                                "WAYLAND_DISPLAY": "wayland-0"}),
                # libX11 says so itself; bax makes its words part of its own line.
                ("an X server that refuses the connection",
                 lambda: {"DISPLAY": refusing.display,
                          "XAUTHORITY": os.path.join(empty, "no-cookies")}),
            ]
            for what, environment in cases:
                with self.subTest(what):
                    extra = environment()
                    started = time.monotonic()
                    try:
                        done = subprocess.run([harness.binary(), "1234"], env=dict(base, **extra),
                                              stdin=subprocess.DEVNULL, capture_output=True,
                                              timeout=30)
                    except subprocess.TimeoutExpired:
                        self.fail("bax was still running 30 s later")
                    took = time.monotonic() - started
                    lines = done.stderr.decode(errors="replace").strip().splitlines()
                    self.assertNotEqual(done.returncode, 0)
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn("display", lines[0])
                    self.assertEqual(done.stdout, b"")
                    self.assertLess(took, QUICKLY, f"it took {took:.2f} s")


if __name__ == "__main__":
    unittest.main()
