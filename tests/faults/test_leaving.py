# SPDX-License-Identifier: GPL-2.0-or-later
"""Leaving in every phase: a close request, SIGINT, SIGTERM or SIGHUP while
the title loads, while the dials turn, and while the opened lock stands,
ends the run at once with status 0 and without a word."""

import signal
import time
import unittest

import harness
import phases

# Generous for a busy machine; the run takes a fraction of that to end.
PROMPTLY = 2.0


def close_window(bax):
    bax.request_close()


def signal_sender(number):
    def send(bax):
        bax.send_signal(number)
    send.__name__ = signal.Signals(number).name
    return send


LEAVE = [close_window] + [signal_sender(n) for n in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]


class LeavingTest(unittest.TestCase):
    def setUp(self):
        # bax leaves a hang-up alone when it is ignored (nohup), and would
        # inherit that from whoever started these tests.
        signal.signal(signal.SIGHUP, signal.SIG_DFL)

    def test_every_way_out_in_every_phase(self):
        with harness.XServer() as x:
            for phase, reach in phases.PHASES.items():
                for leave in LEAVE:
                    with self.subTest(phase=phase, leave=leave.__name__):
                        for _ in range(3):
                            with harness.Bax(x, ["1234"], trace=True) as bax:
                                reached = reach(self, bax) or time.monotonic()
                                self.assertTrue(bax.running(), f"the run ended before {leave.__name__}")
                                asked = time.monotonic()
                                leave(bax)
                                status = bax.wait_exit(timeout=10)
                                ended = time.monotonic()
                                said = bax.stderr().strip()
                            # A machine so busy that this test asks only late in
                            # the opened lock's second, or that holds the ending
                            # run back until the second is over, leaves nothing
                            # to tell: again. A run that does not end when asked
                            # is late every time.
                            late = phase == "opening" and (
                                asked - reached >= 0.5 * phases.OPENING_SECONDS
                                or ended - reached >= 0.9 * phases.OPENING_SECONDS)
                            if not late and ended - asked < PROMPTLY:
                                break
                        self.assertEqual(status, 0)
                        self.assertLess(ended - asked, PROMPTLY, f"the run took {ended - asked:.2f} s to end")
                        self.assertEqual(said, "")
                        if phase == "opening":
                            # Left to itself the run ends a second after the key.
                            self.assertLess(ended - reached, 0.9 * phases.OPENING_SECONDS,
                                            "the run waited for the opened lock's second")


if __name__ == "__main__":
    unittest.main()
