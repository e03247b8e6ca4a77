# SPDX-License-Identifier: GPL-2.0-or-later
"""Leaving early: closing the window or sending SIGTERM, while the title loads
and while the player turns the dials, ends the run at once with status 0."""

import signal
import time
import unittest

import harness

# Generous for a busy machine; the run takes a few milliseconds to end.
PROMPTLY = 2.0


def close_window(bax):
    bax.request_close()


def terminate(bax):
    bax.send_signal(signal.SIGTERM)


CASES = [
    # (phase, how to leave)
    ("title", close_window),
    ("play", close_window),
    ("title", terminate),
    ("play", terminate),
]


class CloseTest(unittest.TestCase):
    def test_leaving_early(self):
        with harness.XServer() as x:
            for phase, leave in CASES:
                with self.subTest(phase=phase, leave=leave.__name__), \
                        harness.Bax(x, [] if phase == "title" else ["1234"]) as bax:
                    if phase == "title":
                        step = harness.title_step(bax.wait_for_title())
                        self.assertLess(step, harness.TITLE_STEPS - 1, "the title was nearly done")
                    else:
                        bax.wait_for_dials([2, 3, 4, 5])
                        bax.key("Up")
                        bax.wait_for_dials([3, 3, 4, 5])
                    asked = time.monotonic()
                    leave(bax)
                    status = bax.wait_exit(timeout=10)
                    took = time.monotonic() - asked
                    self.assertEqual(status, 0)
                    self.assertLess(took, PROMPTLY, f"the run took {took:.2f} s to end")
                    self.assertEqual(bax.stderr().strip(), "")


if __name__ == "__main__":
    unittest.main()
