# SPDX-License-Identifier: GPL-2.0-or-later
"""bax natively on Wayland, in a headless sway of its own: the window appears
and shows the screen at a whole scale, `bax 1234` is solved by keys to
status 0 with the opened lock seen, closing the window ends the run with
status 0, an output scaled by 2 shows the screen sharp at the largest whole
scale of its device pixels, the assists show there as on X11, and the
window starts full screen when asked and Alt+Return switches it.

sway tiles the window to the whole output, and bax places its screen in it
at the largest whole scale. Every run gets its keys from one wtype process
started before it (see harness.Sway.keys), so the keys come at set times."""

import json
import time
import unittest

import harness

SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]
# Long enough for the window to come up, the title to load at the machine's
# pace (two seconds) and a screenshot or two of the dials on a busy machine.
FIRST_KEY_MS = 7000
KEY_MS = 300


def spaced(keys, ms=KEY_MS):
    steps = []
    for key in keys:
        steps += [key, f"sleep {ms}"]
    return steps


def due(steps, key):
    """Seconds from the start of `steps` to the first `key` among them."""
    seconds = 0.0
    for step in steps:
        if step == key:
            return seconds
        if step.startswith("sleep "):
            seconds += int(step.split()[1]) / 1000
    raise ValueError(f"no {key} among the steps")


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
            keys = sway.keys([f"sleep {FIRST_KEY_MS}", *spaced(SOLVE[:-1]), "sleep 1500", SOLVE[-1]])
            with harness.WaylandBax(sway, ["1234"]) as bax:
                started = time.monotonic()
                # The window: the lock and its dials, whole and sharp, before the keys.
                closed = bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5],
                                             FIRST_KEY_MS / 1000 + 20, "the dials 2 3 4 5")
                self.assertEqual(closed.differences(harness.dial_screen([2, 3, 4, 5])), [])
                image = sway.screenshot()
                self.assertEqual((image.width, image.height), (1600, 1000))
                self.assertEqual(harness.placement(image.width, image.height), (160, 100, 2))
                bax.wait_for_screen(lambda s: harness.read_dials(s) == [1, 2, 3, 5], 30,
                                    "the first six keys")
                # The last key: the opened lock, for the second the machine held it.
                bax.wait_for_screen(lambda s: harness.is_opened_lock(s, [1, 2, 3, 4]), 20,
                                    "the opened lock")
                self.assertEqual(bax.wait_exit(timeout=15), 0)
                self.assertEqual(bax.stderr().strip(), "")
                self.assertEqual(sway.finish(keys), "")
                self.assertLess(time.monotonic() - started, 60)

    def test_closing_the_window_ends_the_run_with_status_0(self):
        with harness.Sway() as sway, harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1"}) as bax:
            bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5], 20, "the dials")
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
            bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5], 20, "the dials")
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
            steps = ["sleep 5000", "Right", "sleep 2000", "Left", f"sleep {KEY_MS}",
                     *spaced(SOLVE[:-1]), "sleep 1000", SOLVE[-1], "sleep 4000", "space"]
            started = time.monotonic()
            keys = sway.keys(steps)
            # When wtype sends the last turn and the key for the held lock, at
            # the earliest: a busy machine only makes them later.
            solved = started + due(steps, SOLVE[-1])
            hold_key = started + due(steps, "space")
            env = {"BAX_SHOW_SELECTED": "1", "BAX_SHOW_CLICK": "1", "BAX_HOLD": "1", "BAX_FAST": "1"}
            with harness.WaylandBax(sway, ["1234"], env=env) as bax:
                first = bax.wait_for_screen(lambda s: harness.read_dials(s) == [2, 3, 4, 5]
                                            and bar_under(s, 1), 25,
                                            "the dials with the bar under dial 1")
                self.assertEqual(without_marks(first, [2, 3, 4, 5])
                                 .differences(harness.dial_screen([2, 3, 4, 5])), [])
                bax.wait_for_screen(lambda s: bar_under(s, 2), 10, "the bar under dial 2")
                bax.wait_for_screen(lambda s: bar_under(s, 4) and harness.read_dials(s) == [1, 2, 3, 5],
                                    30, "the first six keys")
                opened = bax.wait_for_screen(
                    lambda s: harness.is_opened_lock(without_marks(s, [1, 2, 3, 4]), [1, 2, 3, 4]), 20,
                    "the opened lock")
                # Held past the machine's second, until the key comes; a test
                # held up past the key's time has nothing to tell.
                time.sleep(max(0.0, solved + 2.0 - time.monotonic()))
                if time.monotonic() < hold_key:
                    self.assertTrue(bax.running(), "the opened lock was not held")
                    held = bax.screen()
                    if time.monotonic() < hold_key:
                        self.assertIsNotNone(held)
                        self.assertTrue(harness.is_opened_lock(without_marks(held, [1, 2, 3, 4]),
                                                               [1, 2, 3, 4]))
                self.assertEqual(bax.wait_exit(timeout=20), 0)
                self.assertEqual(sway.finish(keys), "")
                self.assertTrue(bar_under(opened, 4))

    def test_full_screen_from_the_start_and_alt_return_switches_it(self):
        with harness.Sway() as sway:
            keys = sway.keys([f"sleep {FIRST_KEY_MS}", "alt+Return", "sleep 3000", "alt+Return"])
            with harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1", "BAX_FULLSCREEN": "1"}) as bax:
                for mode, what in [(1, "full screen from the start"), (0, "a window after Alt+Return"),
                                   (1, "full screen after Alt+Return again")]:
                    harness.wait_until(lambda mode=mode: full_screen(sway) == mode, 15, what, interval=0.1)
                self.assertEqual(sway.finish(keys), "")
                sway.close_window()
                self.assertEqual(bax.wait_exit(), 0)
                self.assertEqual(bax.stderr().strip(), "")

    def test_the_titles_clicks_are_seen(self):
        amber = bytes((255, 176, 0))
        with harness.Sway() as sway, harness.WaylandBax(sway, env={"BAX_SHOW_CLICK": "1"}) as bax:
            seen = set()
            end = time.monotonic() + 30
            while time.monotonic() < end and len(seen) < 2:
                screen = bax.screen()
                if screen is None or harness.title_step(screen) is None:
                    if screen is not None and None not in harness.read_dials(screen):
                        break
                    continue
                seen.add(amber in screen.crop(438, 216, 32, 32).colours())
            self.assertEqual(seen, {True, False}, "the sign was not seen both lit and out on the title")
            sway.close_window()
            self.assertEqual(bax.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
