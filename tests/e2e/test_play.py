# SPDX-License-Identifier: GPL-2.0-or-later
"""`bax 1234` from the first frame to the end of the run, as a player sees it:
the title while the picture loads, the lock with its dials, the seven keys
that open it, the opened lock, and status 0, without a sound."""

import contextlib
import time
import unittest

import harness
from harness import BLACK, WHITE

SOLVE = harness.SOLVE_1234


class PlayTest(unittest.TestCase):
    def setUp(self):
        self.x = harness.XServer()
        self.addCleanup(self.x.close)
        self.bax = harness.Bax(self.x, ["1234"])
        self.addCleanup(self.bax.close)

    def check_title(self):
        """Every screen until the picture, as bax presents it (each held
        still while it is looked at): the title in white, the brackets
        closing in step by step."""
        bax = self.bax
        steps = []
        with contextlib.closing(bax.frames(since=-1)) as frames:
            for image in frames:
                step = harness.title_step(image)
                if step is None:
                    if steps:
                        break
                    self.assertIn(None, harness.read_dials(image), "the lock came before the title")
                    continue
                self.assertLessEqual(image.colours(), {bytes(BLACK), bytes(WHITE)},
                                     f"the title at step {step} is not white on black")
                if not steps or steps[-1] != step:
                    steps.append(step)
                # The letters stand until a bracket reaches their cells.
                left, right = harness.bracket_columns(step)
                for letter, column in (("B", 37), ("A", 40), ("X", 43)):
                    if left + 1 < column and column + 1 < right:
                        self.assertTrue(harness.shows_glyph(image, (column - 1) * 8, harness.TITLE_Y,
                                                            letter),
                                        f"no {letter} in the title at step {step}")
                # The version and the makers' line below it.
                self.assertTrue(any(image.crop(240, 208, 160, 32).colours() - {bytes(BLACK)}),
                                "nothing written under the title")
        self.assertEqual(steps, sorted(steps), "the brackets moved back out")
        self.assertGreaterEqual(len(steps), 2, f"the brackets were seen at steps {steps} only")

    def test_title_lock_solve_and_end(self):
        bax = self.bax
        self.check_title()

        picture, _ = harness.reference()
        self.assertEqual(picture.colours(), {bytes(BLACK), bytes(WHITE)})
        closed = bax.wait_for_dials([2, 3, 4, 5])
        self.assertEqual(closed.differences(harness.dial_screen([2, 3, 4, 5])), [],
                         "the lock is not the picture at its place with the dials 2 3 4 5")

        # Six of the seven keys: three dials turned down, the lock still
        # shut (an early opening would show in the frame after the sixth).
        bax.play(SOLVE[:-1])
        almost = bax.screenshot()
        self.assertEqual(almost.differences(harness.dial_screen([1, 2, 3, 5])), [],
                         "the lock changed before its last key")

        # The seventh opens it: the bar's right end goes and the bar slides
        # left, in the frame that follows the key.
        since = len(bax.trace())
        bax.key(SOLVE[-1][0])
        line, taken = bax.wait_for_trace("key", since)
        opened = bax.frame_after(line)
        self.assertTrue(harness.is_opened_lock(opened, SOLVE[-1][1]), "the frame after the last key "
                        f"is not the opened lock: the dials read {harness.read_dials(opened)}")
        status = bax.wait_exit(timeout=30)
        stayed = time.monotonic() - taken
        self.assertEqual(status, 0)
        self.assertGreater(stayed, 0.9, "the opened lock did not stay its second")
        self.assertEqual(bax.stderr().strip(), "")

        samples = bax.samples()
        self.assertGreater(len(samples), harness.SAMPLE_RATE, "the sound device hardly ran")
        self.assertEqual(harness.tones(samples), [], "a lock with a command line made a sound")


if __name__ == "__main__":
    unittest.main()
