# SPDX-License-Identifier: GPL-2.0-or-later
"""With no command line the lock clicks while its picture loads: one click
for every 500 values read, eight in all, each two low notes. Heard here in
the samples bax hands to SDL's disk audio driver."""

import unittest

import harness

TICK = 1 / 600.5                               # the beeper's time unit, in seconds
NOTE = round(13 * TICK * harness.SAMPLE_RATE)    # 1039 samples, about 21.6 ms
REST = round(17 * TICK * harness.SAMPLE_RATE) - NOTE  # 320 samples, about 6.7 ms
PITCH = 69                                     # Hz
CLICKS = 8


class ClicksTest(unittest.TestCase):
    def test_eight_clicks_while_the_title_loads(self):
        with harness.XServer() as x, harness.Bax(x) as bax:
            # The samples can trail the screen a little: wait for both, the
            # clicks by the trace, which says when each began to sound.
            harness.wait_until(lambda: len(bax.trace_times("sound")) >= CLICKS, 60, "the title's clicks")
            bax.wait_for_play()
            # Nobody touches a key: nothing more may sound in the next half
            # second the device plays.
            bax.wait_for_samples(len(bax.samples()) + harness.SAMPLE_RATE // 2)
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
            notes = harness.tones(bax.samples())

        self.assertEqual(len(notes), 2 * CLICKS, f"{len(notes) / 2:g} clicks: {notes}")
        for i, (start, length, frequency) in enumerate(notes):
            self.assertAlmostEqual(length, NOTE, delta=1, msg=f"note {i} lasts {length} samples")
            self.assertAlmostEqual(frequency, PITCH, delta=0.5, msg=f"note {i} is {frequency} Hz")
        for click in range(CLICKS):
            (first, length, _), (second, _, _) = notes[2 * click], notes[2 * click + 1]
            self.assertAlmostEqual(second - (first + length), REST, delta=1,
                                   msg=f"click {click}: the rest between its notes")
            if click + 1 < CLICKS:
                following = notes[2 * click + 2][0]
                self.assertGreaterEqual(following - (second + NOTE), REST - 1,
                                        f"click {click + 1} cut click {click}'s rest short")


if __name__ == "__main__":
    unittest.main()
