# SPDX-License-Identifier: GPL-2.0-or-later
"""The assists in the real window: the click's sign while the beeper sounds,
the title's clicks included; the bar under the selected dial, moved by left
and right; neither in F12's file; the opened lock held until a key, a click
or the window's close; the volume; and, without the hold, the opened lock
still shown once when the machine's pace is left out."""

import os
import shutil
import tempfile
import time
import unittest

import harness
from harness import BLACK, WHITE

AMBER = bytes((255, 176, 0))
RED = bytes((255, 32, 32))
SIGNS = [(170, 216, 32, 32), (438, 216, 32, 32)]
SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]


def sign_lit(image):
    """Whether both loudspeakers beside the lock show, and only in amber on black."""
    lit = []
    for box in SIGNS:
        colours = image.crop(*box).colours()
        if not colours <= {bytes(BLACK), AMBER}:
            raise AssertionError(f"the sign's box at {box} holds {colours}")
        lit.append(AMBER in colours)
    if lit[0] != lit[1]:
        raise AssertionError("one loudspeaker lit without the other")
    return lit[0]


def bar_box(dial):
    return 264 + 32 * (dial - 1), 240, 16, 3


def with_bar(image, dial):
    """The machine's screen with the red bar under dial `dial`'s digit."""
    data = bytearray(image.data)
    x0, y0, w, h = bar_box(dial)
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            i = (y * image.width + x) * 3
            data[i:i + 3] = RED
    return harness.Image(image.width, image.height, data)


def outside_signs(image):
    """The screen with the signs' boxes blacked out, as the machine has them."""
    data = bytearray(image.data)
    for bx, by, bw, bh in SIGNS:
        for y in range(by, by + bh):
            i = (y * image.width + bx) * 3
            data[i:i + bw * 3] = bytes(BLACK) * bw
    return harness.Image(image.width, image.height, data)


def tempfile_dir(test):
    folder = tempfile.mkdtemp(prefix="bax-e2e-assists-")
    test.addCleanup(shutil.rmtree, folder, True)
    return folder


class ClickSignTest(unittest.TestCase):
    def test_the_sign_follows_the_beeper_on_the_title_and_after_each_turn(self):
        with harness.XServer() as x, harness.Bax(x, env={"BAX_SHOW_CLICK": "1"}) as bax:
            # The title's eight clicks: the sign seen lit and out again while
            # the brackets close in, and nothing else on the screen changed.
            # Looked for straight from the X server: the sign is out for only
            # a twentieth of a second between two clicks, and a screenshot may
            # take longer than the whole title on a busy machine.
            states = []
            end = time.monotonic() + 30
            while time.monotonic() < end:
                image = bax.grab()
                if image is None:
                    continue
                if harness.title_step(image) is None:
                    if None not in harness.read_dials(image):
                        break
                    continue
                self.assertLessEqual(outside_signs(image).colours(), {bytes(BLACK), bytes(WHITE)})
                lit = sign_lit(image)
                if not states or states[-1] != lit:
                    states.append(lit)
            self.assertGreaterEqual(states.count(True), 2, f"the title's signs: {states}")
            self.assertIn(False, states)

            # The dial loop: dial 1 turned up through all ten digits. Each turn
            # that clicks (heard in the sound) shows the sign, and no other.
            dials = harness.read_dials(bax.wait_for_play())
            harness.wait_until(lambda: not sign_lit(bax.screenshot()), 5, "the sign to go out")
            heard, shown = [], []
            for turn in range(10):
                before = len(harness.tones(bax.samples()))
                dials[0] = (dials[0] + 1) % 10
                bax.key("Up")
                # The sign comes with the frame that shows the turn and stays
                # a fifth of a second: looked for straight from the X server
                # until that frame, as a screenshot may take longer than that
                # on a busy machine.
                lit = False

                def turned():
                    nonlocal lit
                    image = bax.grab()
                    if image is None:
                        return False
                    lit = sign_lit(image) or lit
                    return harness.read_dials(image) == dials
                harness.wait_until(turned, 10, f"the dials to read {dials}", interval=0)
                bax.wait_for_dials(dials)
                harness.wait_until(lambda: not sign_lit(bax.screenshot()), 5, "the sign to go out")
                # The click's sound has reached the device by now.
                time.sleep(0.2)
                heard.append(len(harness.tones(bax.samples())) > before)
                shown.append(lit)
            self.assertEqual(shown, heard, "turns that showed the sign, against turns that clicked")
            self.assertIn(True, heard)
            self.assertIn(False, heard)
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
            self.assertEqual(bax.stderr().strip(), "")


class SelectedDialTest(unittest.TestCase):
    def test_the_bar_follows_left_and_right_and_is_not_in_the_screenshot(self):
        with harness.XServer() as x:
            pictures = os.path.join(tempfile_dir(self), "pictures")
            os.mkdir(pictures)
            env = {"BAX_SHOW_SELECTED": "1", "BAX_SHOW_CLICK": "1", "XDG_PICTURES_DIR": pictures}
            with harness.Bax(x, ["1234"], env=env) as bax:
                # No dial is selected while the title stands: no bar.
                title = bax.wait_for_title()
                self.assertNotIn(RED, title.colours())
                digits = [2, 3, 4, 5]
                bax.wait_for_screen(lambda image: image == with_bar(harness.dial_screen(digits), 1), 20,
                                    "the bar under dial 1")
                # (key, the selected dial after it, the dials after it)
                steps = [("Right", 2, digits), ("Right", 3, digits), ("Right", 4, digits),
                         ("Right", 4, digits), ("Left", 3, digits), ("Up", 3, [2, 3, 5, 5]),
                         ("Left", 2, [2, 3, 5, 5]), ("Left", 1, [2, 3, 5, 5]), ("Left", 1, [2, 3, 5, 5])]
                for key, dial, dials in steps:
                    bax.key(key)
                    pressed = time.monotonic()
                    expected = with_bar(harness.dial_screen(dials), dial)
                    bax.wait_for_screen(lambda image: image == expected, 10,
                                        f"the bar under dial {dial} after {key}")
                    self.assertLess(time.monotonic() - pressed, 2, f"the bar was slow to follow {key}")

                # F12: the machine's dots, no bar.
                bax.key("F12")
                harness.wait_until(lambda: "screenshot saved" in bax.stderr(), 10, "the screenshot")
                saved = harness.read_png(os.path.join(pictures, "bax-0001.png"))
                self.assertEqual(saved.differences(harness.dial_screen([2, 3, 5, 5])), [])
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)


def answer_key(x, bax):
    bax.key("space")


def answer_click(x, bax):
    window = str(bax.window())
    harness._run(["xdotool", "mousemove", "--window", window, "320", "200", "click", "1"], env=x.env)


def answer_close(x, bax):
    bax.request_close()


def answer_after_f12(x, bax):
    # F12 keeps its work, and does not answer.
    bax.key("F12")
    harness.wait_until(lambda: "screenshot saved" in bax.stderr(), 10, "the screenshot")
    time.sleep(0.5)
    if not bax.running():
        raise AssertionError("F12 ended the held lock")
    bax.key("Return")


class HoldTest(unittest.TestCase):
    def test_the_opened_lock_stays_until_the_player_answers(self):
        cases = [
            # (what, paced, answer)
            ("a key", False, answer_key),
            ("a click", False, answer_click),
            ("the window closed", False, answer_close),
            ("F12 and then a key", False, answer_after_f12),
            ("a key, at the machine's pace", True, answer_key),
        ]
        with harness.XServer() as x:
            for what, paced, answer in cases:
                pictures = tempfile_dir(self)
                env = {"BAX_HOLD": "1", "XDG_PICTURES_DIR": pictures}
                with self.subTest(what), harness.Bax(x, ["1234"], fast=not paced, env=env) as bax:
                    bax.wait_for_dials([2, 3, 4, 5])
                    bax.key(*SOLVE[:-1])
                    bax.wait_for_dials([1, 2, 3, 5])
                    bax.key(SOLVE[-1])
                    bax.wait_for_screen(lambda image: harness.is_opened_lock(image, [1, 2, 3, 4]), 10,
                                        "the opened lock")
                    # Well past the machine's second, the lock is still open on the screen.
                    time.sleep(2.5)
                    self.assertTrue(bax.running(), "the run ended without an answer")
                    self.assertTrue(harness.is_opened_lock(bax.screenshot(), [1, 2, 3, 4]))
                    answer(x, bax)
                    answered = time.monotonic()
                    self.assertEqual(bax.wait_exit(timeout=10), 0)
                    self.assertLess(time.monotonic() - answered, 3, "the answer was slow to end the run")
                    said = [line for line in bax.stderr().splitlines() if "screenshot saved" not in line]
                    self.assertEqual(said, [])
                    if answer is answer_after_f12:
                        saved = harness.read_png(os.path.join(pictures, "bax-0001.png"))
                        self.assertTrue(harness.is_opened_lock(saved, [1, 2, 3, 4]),
                                        "F12 did not save the held lock")

    def test_without_the_hold_the_fast_run_still_shows_the_opened_lock_once(self):
        with harness.XServer() as x:
            trace = os.path.join(tempfile_dir(self), "trace")
            with harness.Bax(x, ["1234"], fast=True, env={"BAX_TRACE": trace}) as bax:
                bax.wait_for_dials([2, 3, 4, 5])
                bax.key(*SOLVE[:-1])
                bax.wait_for_dials([1, 2, 3, 5])
                time.sleep(0.5)
                bax.key(SOLVE[-1])
                self.assertEqual(bax.wait_exit(), 0)
            with open(trace) as f:
                events = [line.split()[0] for line in f]
            last_key = len(events) - 1 - events[::-1].index("key")
            self.assertEqual(events[last_key + 1:].count("frame"), 1,
                             f"frames after the key that opened the lock: {events[last_key + 1:]}")


class VolumeTest(unittest.TestCase):
    def test_the_volume_scales_the_beepers_square_wave(self):
        # (what, variables, a settings file, the wave's height)
        cases = [
            ("the default", {}, None, 6000),
            ("half", {"BAX_VOLUME": "50"}, None, 3000),
            ("from the settings file", {}, "volume = 25\n", 1500),
            ("the variable over the file", {"BAX_VOLUME": "100"}, "volume = 25\n", 6000),
            ("silence", {"BAX_VOLUME": "0"}, None, 0),
        ]
        with harness.XServer() as x:
            for what, variables, file, height in cases:
                config = tempfile_dir(self)
                if file is not None:
                    os.mkdir(os.path.join(config, "bax"))
                    with open(os.path.join(config, "bax", "bax.conf"), "w") as f:
                        f.write(file)
                env = dict(variables, XDG_CONFIG_HOME=config)
                with self.subTest(what), harness.Bax(x, env=env) as bax:
                    bax.wait_for_play()
                    time.sleep(0.3)
                    bax.request_close()
                    self.assertEqual(bax.wait_exit(), 0)
                    self.assertEqual(bax.stderr().strip(), "")
                    samples = bax.samples()
                    self.assertGreater(len(samples), harness.SAMPLE_RATE, "the sound device hardly ran")
                    self.assertEqual({abs(s) for s in samples} - {0}, {height} if height else set())
                    if height:
                        self.assertEqual(len(harness.tones(samples)), 16, "not the title's eight clicks")


if __name__ == "__main__":
    unittest.main()
