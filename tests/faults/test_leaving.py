# SPDX-License-Identifier: GPL-2.0-or-later
"""Leaving in every phase: a close request, SIGINT, SIGTERM or SIGHUP while
the title loads, while the dials turn, and while the opened lock stands,
ends the run at once with status 0 and without a word. At once: asked while
bax is held still at a frame of the phase, it shows nothing more of the
game once it goes on (the title at most finishes the frame it was
presenting; the opened lock does not wait out its second, whose end would
show the last screen once more)."""

import signal
import unittest

import harness
import phases


def close_window(bax):
    bax.request_close()


def signal_sender(number):
    def send(bax):
        bax.send_signal(number)
    send.__name__ = signal.Signals(number).name
    return send


LEAVE = [close_window] + [signal_sender(n) for n in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)]

# Frames bax may still show after the request, by phase.
AFTER = {"title": 1, "play": 0, "opening": 0}


class LeavingTest(unittest.TestCase):
    def setUp(self):
        # bax leaves a hang-up alone when it is ignored (nohup), and would
        # inherit that from whoever started these tests.
        signal.signal(signal.SIGHUP, signal.SIG_DFL)

    def test_every_way_out_in_every_phase(self):
        with harness.XServer() as x:
            for phase, reach in phases.PHASES.items():
                for leave in LEAVE:
                    with self.subTest(phase=phase, leave=leave.__name__), harness.Bax(x, ["1234"]) as bax:
                        with reach(self, bax):
                            self.assertTrue(bax.running(), f"the run ended before {leave.__name__}")
                            leave(bax)
                            asked = len(bax.trace())
                        self.assertEqual(bax.wait_exit(timeout=30), 0)
                        shown = bax.trace_times("frame", asked)
                        self.assertLessEqual(len(shown), AFTER[phase], f"frames shown after {leave.__name__}")
                        self.assertEqual(bax.stderr().strip(), "")


if __name__ == "__main__":
    unittest.main()
