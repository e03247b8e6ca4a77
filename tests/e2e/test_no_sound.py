# SPDX-License-Identifier: GPL-2.0-or-later
"""Without a sound device bax says so in one line and plays on: the clicks
still take their time, by the clock, and never hold the game up."""

import os
import tempfile
import unittest

import harness


def no_device(folder):
    """(what is missing, the environment that makes it so); `folder` is the
    test's own, so that the folder that is not there is surely not there."""
    return [
        ("no audio driver", {"SDL_AUDIODRIVER": "no-such-driver"}),
        ("a device that cannot open", {"SDL_AUDIODRIVER": "disk",
                                       "SDL_DISKAUDIOFILE": os.path.join(folder, "missing",
                                                                         "sound.raw")}),
        # It opens, and its first write fails: SDL reports the device gone.
        ("a device lost while playing", {"SDL_AUDIODRIVER": "disk",
                                         "SDL_DISKAUDIOFILE": "/dev/full"}),
    ]

SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right", "Down"]

# Twice round every dial of a random lock, in one burst: enough clicks to fill
# the beeper's queue, so that the game has to wait for the clock to drain it.
# Then dials 1 and 2 one up, a reading seen nowhere on the way.
ROUND = (["Up"] * 10 + ["Right"]) * 3 + ["Up"] * 10 + ["Left"] * 3
BURST = ROUND * 2 + ["Up", "Right", "Up"]


class NoSoundTest(unittest.TestCase):
    def check_one_line(self, bax):
        lines = bax.stderr().strip().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("silent", lines[0])

    def test_plays_on_without_sound(self):
        with tempfile.TemporaryDirectory(prefix="bax-nosound-") as folder, \
                harness.XServer() as x:
            for missing, env in no_device(folder):
                with self.subTest(missing=missing, game="1234"), \
                        harness.Bax(x, ["1234"], fast=True, sound=None, env=env) as bax:
                    bax.wait_for_dials([2, 3, 4, 5])
                    bax.key(*SOLVE)
                    self.assertEqual(bax.wait_exit(), 0)
                    self.check_one_line(bax)

                with self.subTest(missing=missing, game="random"), \
                        harness.Bax(x, sound=None, env=env) as bax:
                    dials = harness.read_dials(bax.wait_for_play())
                    final = [(dials[0] + 1) % 10, (dials[1] + 1) % 10] + dials[2:]
                    bax.key(*BURST, delay=0)

                    def caught_up():
                        # A random lock may open on the way by chance: that ends well too.
                        if not bax.running():
                            return True
                        try:
                            return harness.read_dials(bax.screenshot(timeout=2)) == final
                        except harness.HarnessError:
                            return not bax.running()
                    harness.wait_until(caught_up, 60, f"the dials to read {final}")
                    if bax.running():
                        bax.request_close()
                    self.assertEqual(bax.wait_exit(), 0)
                    self.check_one_line(bax)


if __name__ == "__main__":
    unittest.main()
