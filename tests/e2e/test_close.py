# SPDX-License-Identifier: GPL-2.0-or-later
"""Leaving early: closing the window or sending SIGTERM, while the title loads
and while the player turns the dials, with the opened lock's hold on or off,
ends the run at once with status 0: nothing more of the game is shown once
the request has reached bax. The request is made while bax is held still at
a frame of the phase, so that a busy machine cannot carry the run past it
first; bax then takes it at its next look, having finished at most the frame
it was presenting."""

import contextlib
import signal
import unittest

import harness


def close_window(bax):
    bax.request_close()


def terminate(bax):
    bax.send_signal(signal.SIGTERM)


CASES = [
    # (phase, how to leave, the opened lock held)
    ("title", close_window, False),
    ("play", close_window, False),
    ("title", terminate, False),
    ("play", terminate, False),
    # With the hold a close answers the opened lock; before it, it ends the run.
    ("title", close_window, True),
    ("play", close_window, True),
]


class CloseTest(unittest.TestCase):
    def test_leaving_early(self):
        with harness.XServer() as x:
            for phase, leave, hold in CASES:
                env = {"BAX_HOLD": "1"} if hold else {}
                with self.subTest(phase=phase, leave=leave.__name__, hold=hold), \
                        harness.Bax(x, [] if phase == "title" else ["1234"], env=env) as bax:
                    if phase == "title":
                        line = -1
                    else:
                        bax.wait_for_dials([2, 3, 4, 5])
                        line = len(bax.trace())
                        bax.key("Up")
                    with contextlib.closing(bax.frames(since=line)) as frames:
                        for image in frames:
                            if phase == "title" and harness.title_step(image) is not None:
                                self.assertLess(harness.title_step(image), harness.TITLE_STEPS - 1,
                                                "the title was nearly done")
                                break
                            if phase == "play" and harness.read_dials(image) == [3, 3, 4, 5]:
                                break
                            self.assertEqual(phase, "title", "the frame after Up is not the turn")
                        leave(bax)
                        asked = len(bax.trace())
                    self.assertEqual(bax.wait_exit(timeout=30), 0)
                    shown = bax.trace_times("frame", asked)
                    self.assertLessEqual(len(shown), 1, "frames shown after the request")
                    self.assertEqual(bax.stderr().strip(), "")


if __name__ == "__main__":
    unittest.main()
