# SPDX-License-Identifier: GPL-2.0-or-later
"""The window hidden and shown again, minimised, resized, or losing the
focus, in every phase: the game goes on, shows the right screen when it is
seen again, and ends as it would have."""

import subprocess
import time
import unittest

import harness
import phases
from harness import BLACK


def xdotool(bax, *args):
    done = subprocess.run(["xdotool", *args], env=bax.xserver.env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=10)
    return done.returncode


# Each event takes `look`: whether to check what the window shows on the way,
# which bax held still cannot draw. The window may be gone before the
# event's last request: requests then go to no window, which is no error.

def hide_and_show(bax, look):
    window = str(bax.window())
    xdotool(bax, "windowunmap", "--sync", window)
    time.sleep(0.3)
    xdotool(bax, "windowmap", "--sync", window)


def minimise_and_restore(bax, look):
    # Without a window manager a request to minimise finds nobody to carry it
    # out; the window is mapped again in any case.
    window = str(bax.window())
    xdotool(bax, "windowminimize", "--sync", window)
    time.sleep(0.3)
    xdotool(bax, "windowmap", "--sync", window)


def lose_focus_and_regain(bax, look):
    window = str(bax.window())
    root = subprocess.run(["xdotool", "search", "--maxdepth", "0", ""], env=bax.xserver.env,
                          capture_output=True, timeout=10).stdout.split()[0].decode()
    xdotool(bax, "windowfocus", "--sync", root)
    time.sleep(0.3)
    xdotool(bax, "windowfocus", "--sync", window)


def resize_and_back(bax, look):
    """Larger: the screen at scale 1 in the middle of black; then a single
    pixel; then back to its size."""
    window = str(bax.window())
    xdotool(bax, "windowsize", "--sync", window, "800", "500")
    if look:
        harness.wait_until(lambda: centred(bax.screenshot()), 60,
                           "the screen in the middle of the larger window")
    else:
        time.sleep(0.2)
    # Smaller than one screen pixel to a window pixel: nothing to draw in.
    xdotool(bax, "windowsize", "--sync", window, "1", "1")
    time.sleep(0.2)
    xdotool(bax, "windowsize", "--sync", window, str(harness.WIDTH), str(harness.HEIGHT))
    if look:
        harness.wait_until(lambda: bax.screenshot().width == harness.WIDTH, 60,
                           "the window's own size again")


def centred(image):
    if (image.width, image.height) != (800, 500):
        return False
    left, top = (800 - harness.WIDTH) // 2, (500 - harness.HEIGHT) // 2
    border = image.crop(0, 0, 800, top).colours() | image.crop(0, 0, left, 500).colours()
    screen = image.crop(left, top, harness.WIDTH, harness.HEIGHT)
    return border == {bytes(BLACK)} and screen.colours() != {bytes(BLACK)}


EVENTS = [hide_and_show, minimise_and_restore, lose_focus_and_regain, resize_and_back]


class WindowTest(unittest.TestCase):
    def test_window_events_in_every_phase(self):
        with harness.XServer() as x:
            for event in EVENTS:
                with self.subTest(event=event.__name__), harness.Bax(x, ["1234"]) as bax:
                    # The title: the event reaches bax while it loads, and the
                    # lock comes up.
                    with phases.title(self, bax):
                        event(bax, look=False)
                    bax.wait_for_dials([2, 3, 4, 5])
                    # The dial loop: shown again as it was, and the keys still turn.
                    bax.key("Up")
                    bax.wait_for_dials([3, 3, 4, 5])
                    event(bax, look=True)
                    bax.wait_for_dials([3, 3, 4, 5])
                    bax.key("Down")
                    bax.wait_for_dials([2, 3, 4, 5])
                    # The opened lock: its second passes and the run ends well.
                    with phases.opening(self, bax) as taken:
                        event(bax, look=False)
                    self.assertEqual(bax.wait_exit(timeout=30), 0)
                    self.assertGreater(time.monotonic() - taken, phases.OPENING_SECONDS,
                                       "the opened lock did not stay its second")
                    self.assertEqual(bax.stderr().strip(), "")
                    # The trace, as the benchmark reads it: each key's frame follows it.
                    frames = bax.trace_times("frame")
                    for key in bax.key_times():
                        self.assertTrue(any(frame >= key for frame in frames),
                                        f"no frame traced after the key at {key:.3f}")


if __name__ == "__main__":
    unittest.main()
