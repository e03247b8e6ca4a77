# SPDX-License-Identifier: GPL-2.0-or-later
"""bax natively on Wayland, in a headless sway of its own: the window appears
and shows the screen at a whole scale, `bax 1234` is solved by keys to
status 0 with the opened lock seen, closing the window ends the run with
status 0, an output scaled by 2 shows the screen sharp at the largest whole
scale of its device pixels, the assists show there as on X11, and the
window starts full screen when asked and Alt+Return switches it.

sway tiles the window to the whole output, and bax places its screen in it
at the largest whole scale. Every run gets its keys from one wtype process
whose keyboard is in the seat before bax starts (harness.Sway.typist),
held still until the test has seen what comes before each group of keys,
and the test waits on bax's trace for the keys it took."""

import contextlib
import json
import unittest

import harness

SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]
KEY_MS = 300
# Longer than the test takes to hold the typing still once the keys before
# it have come, however busy the machine.
GAP_MS = 5000


def spaced(keys, ms=KEY_MS):
    steps = []
    for key in keys:
        steps += [key, f"sleep {ms}"]
    return steps


def full_screen(sway):
    """sway's word for bax's window: 1 full screen, 0 not, None while there is none."""
    modes = []

    def walk(node):
        if node.get("pid") and node.get("name") == "BAX":
            modes.append(node.get("fullscreen_mode"))
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(sway.run(["swaymsg", "-t", "get_tree"])))
    return modes[0] if modes else None


def bar_under(screen, dial):
    """Whether the red bar stands under the digit of `dial` (1-4) and nowhere else."""
    red = bytes((255, 32, 32))
    for d in range(1, 5):
        x0 = 264 + 32 * (d - 1)
        has = red in screen.crop(x0, 240, 16, 3).colours()
        if has != (d == dial):
            return False
    return True


def without_marks(screen, digits=None):
    """The screen with every dot of an assist's colour given back what the
    machine shows there (the dials' screen with `digits`, or black), for
    comparing with the machine's own."""
    under = harness.dial_screen(digits).data if digits else None
    data = bytearray(screen.data)
    for i in range(0, len(data), 3):
        if data[i:i + 3] not in (bytes(harness.BLACK), bytes(harness.WHITE)):
            data[i:i + 3] = under[i:i + 3] if under else bytes(harness.BLACK)
    return harness.Image(screen.width, screen.height, data)


class WaylandTest(unittest.TestCase):
    def test_solved_by_keys_to_status_0_with_the_opened_lock_seen(self):
        with harness.Sway() as sway:
            keys = sway.typist([*spaced(SOLVE[:-1]), f"sleep {GAP_MS}", SOLVE[-1]])
            with harness.WaylandBax(sway, ["1234"]) as bax:
                # The window: the lock and its dials, whole and sharp, before the keys.
                closed = bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5], 60,
                                             "the dials 2 3 4 5")
                self.assertEqual(closed.differences(harness.dial_screen([2, 3, 4, 5])), [])
                image = sway.screenshot()
                self.assertEqual((image.width, image.height), (1600, 1000))
                self.assertEqual(harness.placement(image.width, image.height), (160, 100, 2))
                keys.go()
                harness.wait_until(lambda: len(bax.key_times()) >= len(SOLVE) - 1, 60, "the first six keys")
                with keys.held():
                    self.assertEqual(len(bax.key_times()), len(SOLVE) - 1, "the last key came too soon")
                    bax.wait_for_screen(lambda s: harness.read_dials(s) == [1, 2, 3, 5], 60,
                                        "the first six keys' dials")
                    since = len(bax.trace())
                # The last key: the opened lock, in the frame after it.
                line, _ = bax.wait_for_trace("key", since, timeout=30)
                opened = bax.frame_after(line)
                self.assertTrue(harness.is_opened_lock(opened, [1, 2, 3, 4]), "the frame after the last "
                                f"key is not the opened lock: the dials read {harness.read_dials(opened)}")
                self.assertEqual(bax.wait_exit(timeout=30), 0)
                self.assertEqual(bax.stderr().strip(), "")
                self.assertEqual(keys.finish(), "")

    def test_closing_the_window_ends_the_run_with_status_0(self):
        with harness.Sway() as sway, harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1"}) as bax:
            bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5], 60, "the dials")
            sway.close_window()
            self.assertEqual(bax.wait_exit(), 0)
            self.assertEqual(bax.stderr().strip(), "")

    def test_an_output_scaled_by_2_shows_the_screen_sharp_in_its_own_pixels(self):
        # 2400 x 1600 device pixels are 1200 x 800 of the desktop's: a window
        # drawn in the desktop's pixels would hold the screen once (1280 x 800
        # device pixels, enlarged by the compositor); drawn in device pixels
        # it holds it three times over.
        with harness.Sway(size=(2400, 1600), scale=2) as sway, \
                harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1"}) as bax:
            bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5], 60, "the dials")
            image = sway.screenshot()
            self.assertEqual((image.width, image.height), (2400, 1600))
            x, y, scale = harness.placement(image.width, image.height)
            self.assertEqual(scale, 3)
            screen = harness.unscaled(image, x, y, scale)
            self.assertIsNotNone(screen, "the screen is not drawn sharp at scale 3 in device pixels")
            self.assertEqual(screen.differences(harness.dial_screen([2, 3, 4, 5])), [])
            self.assertEqual(image.colours(), {bytes(harness.BLACK), bytes(harness.WHITE)},
                             "the scaled screen has colours between black and white: it was smoothed")
            sway.close_window()
            self.assertEqual(bax.wait_exit(), 0)

    def test_the_assists_and_the_held_lock(self):
        with harness.Sway() as sway:
            # Right and back, the lock solved, then a key for the held lock.
            # Without the title's pace the dials come at once.
            keys = sway.typist(["Right", f"sleep {GAP_MS}", "Left", f"sleep {KEY_MS}",
                                *spaced(SOLVE[:-1]), f"sleep {GAP_MS}", SOLVE[-1], f"sleep {GAP_MS}", "space"])
            env = {"BAX_SHOW_SELECTED": "1", "BAX_SHOW_CLICK": "1", "BAX_HOLD": "1", "BAX_FAST": "1"}
            with harness.WaylandBax(sway, ["1234"], env=env) as bax:
                first = bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5]
                                            and bar_under(s, 1), 60,
                                            "the dials with the bar under dial 1")
                self.assertEqual(without_marks(first, [2, 3, 4, 5])
                                 .differences(harness.dial_screen([2, 3, 4, 5])), [])
                since = len(bax.trace())
                keys.go()
                # Right: the bar under dial 2 in the frame after it.
                line, _ = bax.wait_for_trace("key", since, timeout=30)
                with keys.held():
                    self.assertTrue(bar_under(bax.frame_after(line), 2), "the bar after Right")
                # Left and the six keys before the last.
                harness.wait_until(lambda: len(bax.key_times()) >= 1 + 1 + len(SOLVE) - 1, 60,
                                   "the first six keys")
                with keys.held():
                    bax.wait_for_screen(lambda s: bar_under(s, 4) and harness.read_dials(s) == [1, 2, 3, 5],
                                        30, "the first six keys' screen")
                    since = len(bax.trace())
                # The last turn: the lock opens, and is held until the key
                # that comes after the hold has begun.
                bax.wait_for_trace("hold", since, timeout=30)
                with keys.held():
                    held = bax.wait_for_screen(
                        lambda s: harness.is_opened_lock(without_marks(s, [1, 2, 3, 4]), [1, 2, 3, 4]), 60,
                        "the opened lock")
                    self.assertTrue(bar_under(held, 4))
                    self.assertTrue(bax.running(), "the opened lock was not held")
                self.assertEqual(bax.wait_exit(timeout=30), 0)
                self.assertEqual(keys.finish(), "")

    def test_full_screen_from_the_start_and_alt_return_switches_it(self):
        with harness.Sway() as sway:
            keys = sway.typist(["alt+Return", f"sleep {GAP_MS}", "alt+Return"])
            with harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1", "BAX_FULLSCREEN": "1"}) as bax:
                for mode, what in [(1, "full screen from the start"), (0, "a window after Alt+Return"),
                                   (1, "full screen after Alt+Return again")]:
                    harness.wait_until(lambda mode=mode: full_screen(sway) == mode, 60, what, interval=0.1)
                    keys.go()
                self.assertEqual(keys.finish(), "")
                sway.close_window()
                self.assertEqual(bax.wait_exit(), 0)
                self.assertEqual(bax.stderr().strip(), "")

    def test_the_titles_clicks_are_seen(self):
        amber = bytes((255, 176, 0))
        with harness.Sway() as sway, harness.WaylandBax(sway, env={"BAX_SHOW_CLICK": "1"}) as bax:
            # In the frames bax presents while the title loads, each held
            # still while it is looked at, as long as bax takes for a pause.
            seen = set()
            with contextlib.closing(bax.frames(since=-1, paused=True)) as frames:
                for screen in frames:
                    if screen is None or harness.title_step(screen) is None:
                        if screen is not None and None not in harness.read_dials(screen):
                            break
                        continue
                    seen.add(amber in screen.crop(438, 216, 32, 32).colours())
                    if len(seen) == 2:
                        break
            self.assertEqual(seen, {True, False}, "the sign was not seen both lit and out on the title")
            sway.close_window()
            self.assertEqual(bax.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
