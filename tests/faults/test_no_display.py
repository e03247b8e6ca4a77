"""No display: without DISPLAY (and no other video driver named), or with a
DISPLAY where no X server listens, bax says so in one line on stderr and
ends with a non-zero status, at once."""

import os
import subprocess
import tempfile
import time
import unittest

import harness

QUICKLY = 5.0


class NoDisplayTest(unittest.TestCase):
    def test_one_line_and_a_failing_status(self):
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR")
                and not k.startswith(("SDL_", "BAX_"))}
        with tempfile.TemporaryDirectory(prefix="bax-nodisplay-") as empty:
            cases = [
                ("no DISPLAY", {}),
                ("a DISPLAY nobody serves", {"DISPLAY": ":97"}),
                ("a Wayland socket that is not there", {"XDG_RUNTIME_DIR": empty,
                                                        "WAYLAND_DISPLAY": "wayland-97"}),
            ]
            for what, extra in cases:
                with self.subTest(what):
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
