# SPDX-License-Identifier: GPL-2.0-or-later
"""The assists in the real window: the click's sign while the beeper sounds,
the title's clicks included; the bar under the selected dial, moved by left
and right; neither in F12's file; the opened lock held until a key, a click
or the window's close; the volume; and, without the hold, the opened lock
still shown once when the machine's pace is left out."""

import contextlib
import os
import shutil
import tempfile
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


def after_leading_sound(samples):
    """The samples from the first silent one on: a sound already under way
    where they begin is the one before."""
    for i, sample in enumerate(samples):
        if sample == 0:
            return samples[i:]
    return samples[len(samples):]


class ClickSignTest(unittest.TestCase):
    def test_the_sign_follows_the_beeper_on_the_title_and_after_each_turn(self):
        with harness.XServer() as x, harness.Bax(x, env={"BAX_SHOW_CLICK": "1"}) as bax:
            # The title's eight clicks: the sign seen lit and out again while
            # the brackets close in, and nothing else on the screen changed,
            # in the frames bax presents (each held still while it is looked
            # at, and long enough for bax to take it as a pause: the sign is
            # out for only a twentieth of a second between two clicks).
            states = []
            with contextlib.closing(bax.frames(since=-1, paused=True)) as frames:
                for image in frames:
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
            # that clicks (heard in the sound) shows the sign with the frame
            # that shows the turn, and no other does.
            dials = harness.read_dials(bax.wait_for_play())
            harness.wait_until(lambda: not sign_lit(bax.screenshot()), 60, "the sign to go out")
            heard, shown = [], []
            for turn in range(10):
                start = len(bax.samples())
                dials[0] = (dials[0] + 1) % 10
                since = len(bax.trace())
                bax.key("Up")
                line, _ = bax.wait_for_trace("key", since)
                image = bax.frame_after(line)
                self.assertEqual(harness.read_dials(image), dials, "the frame after Up")
                shown.append(sign_lit(image))
                # The device has played on past where the turn's click would
                # be: from before the key to a tenth of a second of sound
                # after the frame that showed the turn.
                played = len(bax.samples())
                bax.wait_for_samples(played + harness.SAMPLE_RATE // 10)
                heard.append(bool(harness.tones(after_leading_sound(bax.samples()[start:]))))
                harness.wait_until(lambda: not sign_lit(bax.screenshot()), 60, "the sign to go out")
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
                bax.wait_for_screen(lambda image: image == with_bar(harness.dial_screen(digits), 1), 60,
                                    "the bar under dial 1")
                # (key, the selected dial after it, the dials after it): the
                # bar follows in the frame after the key, the click's sign
                # aside; a key at either end changes nothing, and the next
                # key's frame shows that it did not.
                steps = [("Right", 2, digits), ("Right", 3, digits), ("Right", 4, digits),
                         ("Right", 4, digits), ("Left", 3, digits), ("Up", 3, [2, 3, 5, 5]),
                         ("Left", 2, [2, 3, 5, 5]), ("Left", 1, [2, 3, 5, 5]), ("Left", 1, [2, 3, 5, 5])]
                before = (1, digits)
                for key, dial, dials in steps:
                    since = len(bax.trace())
                    bax.key(key)
                    line, _ = bax.wait_for_trace("key", since)
                    if (dial, dials) != before:
                        image = bax.frame_after(line)
                        expected = with_bar(harness.dial_screen(dials), dial)
                        self.assertEqual(outside_signs(image).differences(expected), [],
                                         f"the frame after {key} has no bar under dial {dial} alone")
                    if key == "Up":
                        # Its click's sign, if it clicked, goes out before the next key.
                        harness.wait_until(lambda: not sign_lit(bax.screenshot()), 60, "the sign to go out")
                    before = (dial, dials)
                bax.wait_for_screen(lambda image: image == with_bar(harness.dial_screen([2, 3, 5, 5]), 1), 60,
                                    "the bar under dial 1 and no sign")

                # F12: the machine's dots, no bar.
                bax.key("F12")
                harness.wait_until(lambda: "screenshot saved" in bax.stderr(), 60, "the screenshot")
                saved = harness.read_png(os.path.join(pictures, "bax-0001.png"))
                self.assertEqual(saved.differences(harness.dial_screen([2, 3, 5, 5])), [])
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)


def still_held(test, bax):
    """Fails unless bax still holds the opened lock: the window hidden and
    shown again is drawn anew, which only a run that goes on does."""
    since = len(bax.trace())
    try:
        bax.expose()
    except harness.HarnessError:
        test.assertTrue(bax.running(), "the run ended without an answer")
        raise
    bax.wait_for_trace("frame", since)
    test.assertTrue(bax.running(), "the run ended without an answer")
    test.assertTrue(harness.is_opened_lock(bax.screenshot(), [1, 2, 3, 4]), "the held lock is not shown")


def answer_key(test, x, bax):
    bax.key("space")


def answer_click(test, x, bax):
    window = str(bax.window())
    harness._run(["xdotool", "mousemove", "--window", window, "320", "200", "click", "1"], env=x.env)


def answer_close(test, x, bax):
    bax.request_close()


def answer_after_f12(test, x, bax):
    # F12 keeps its work, and does not answer.
    bax.key("F12")
    harness.wait_until(lambda: "screenshot saved" in bax.stderr(), 60, "the screenshot")
    still_held(test, bax)
    bax.key("Return")


class HoldTest(unittest.TestCase):
    def test_the_opened_lock_stays_until_the_player_answers(self):
        cases = [
            # (what, paced, answer, presses queued behind the last turn)
            ("a key", False, answer_key, False),
            ("a click", False, answer_click, False),
            ("the window closed", False, answer_close, False),
            ("F12 and then a key", False, answer_after_f12, False),
            ("a key, at the machine's pace", True, answer_key, False),
            # A click and a key already in the window system's queue when the
            # hold begins, behind the turn that opened the lock, are no answer.
            ("a key, after a click and a key queued with the last turn", False, answer_key, True),
            ("a key, after a click and a key queued with the last turn, at the machine's pace",
             True, answer_key, True),
        ]
        with harness.XServer() as x:
            for what, paced, answer, queued in cases:
                pictures = tempfile_dir(self)
                env = {"BAX_HOLD": "1", "XDG_PICTURES_DIR": pictures}
                with self.subTest(what), harness.Bax(x, ["1234"], fast=not paced, env=env) as bax:
                    bax.wait_for_dials([2, 3, 4, 5])
                    bax.key(*SOLVE[:-1])
                    bax.wait_for_dials([1, 2, 3, 5])
                    since = len(bax.trace())
                    if queued:
                        # Sent while bax is held still: all in its queue at once.
                        with bax.held_still():
                            bax.key(SOLVE[-1])
                            answer_click(self, x, bax)
                            bax.key("Return")
                    else:
                        bax.key(SOLVE[-1])
                    # Past the machine's second, where it counts, the lock is
                    # still open on the screen and waits.
                    bax.wait_for_trace("hold", since)
                    bax.wait_for_screen(lambda image: harness.is_opened_lock(image, [1, 2, 3, 4]), 60,
                                        "the opened lock")
                    still_held(self, bax)
                    answer(self, x, bax)
                    # The answer ends the run at once: nothing more is shown.
                    answered = len(bax.trace())
                    self.assertEqual(bax.wait_exit(timeout=30), 0)
                    self.assertEqual(bax.trace_times("frame", answered), [], "frames after the answer")
                    said = [line for line in bax.stderr().splitlines() if "screenshot saved" not in line]
                    self.assertEqual(said, [])
                    if answer is answer_after_f12:
                        saved = harness.read_png(os.path.join(pictures, "bax-0001.png"))
                        self.assertTrue(harness.is_opened_lock(saved, [1, 2, 3, 4]),
                                        "F12 did not save the held lock")

    def test_without_the_hold_the_fast_run_still_shows_the_opened_lock_once(self):
        with harness.XServer() as x:
            with harness.Bax(x, ["1234"], fast=True) as bax:
                bax.wait_for_dials([2, 3, 4, 5])
                bax.key(*SOLVE[:-1])
                bax.wait_for_dials([1, 2, 3, 5])
                since = len(bax.trace())
                bax.key(SOLVE[-1])
                self.assertEqual(bax.wait_exit(timeout=30), 0)
                line, _ = bax.wait_for_trace("key", since)
                events = [kind for kind, _ in bax.trace()[line + 1:]]
            self.assertEqual(events.count("frame"), 1, f"what followed the key that opened the lock: {events}")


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
                    # The title's last click has reached the device: it began
                    # (the trace's eighth sound), and the device played on
                    # past its end.
                    harness.wait_until(lambda: len(bax.trace_times("sound")) >= 8, 60, "the title's eight clicks")
                    bax.wait_for_samples(len(bax.samples()) + harness.SAMPLE_RATE // 10)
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
