# SPDX-License-Identifier: GPL-2.0-or-later
"""Keyboards that come after the window, on Wayland: every wtype brings a
virtual keyboard of its own with a keymap of its own, as on-screen
keyboards, input methods and remote desktops do. Run after run, bax starts
in a seat with no keyboard, a fresh keyboard enters its window with a key
held, and more come after it; bax never dies of them, and takes the last
one's keys as keys.

The first keyboard to enter the window with a key down is the one SDL 2.26
looks up in no layout at all; libxkbcommon 1.5 read past the key there, and
about one such start in two died of it (host/desktop/xkb_layout_posix.cpp).
Holding the key while the keyboard comes makes every run meet that look-up,
loaded machine or not; the runs make its death all but certain without the
guard."""

import unittest

import harness

RUNS = 8
KEYBOARDS = 3  # per run, each a wtype of its own
START = [2, 3, 4, 5]  # the dials of `bax 1234` before any key


def one_dial_turned(dials):
    """Whether exactly one dial shows other than it started: the Downs of one
    keyboard all turn the same dial, as nothing moves the choice among them."""
    return None not in dials and sum(a != b for a, b in zip(dials, START)) == 1


class FreshKeyboardsTest(unittest.TestCase):
    def test_keyboards_that_come_after_the_window_never_end_the_run(self):
        with harness.Sway() as sway:
            for run in range(RUNS):
                with self.subTest(run=run), harness.WaylandBax(sway, ["1234"], env={"BAX_FAST": "1"}) as bax:
                    bax.wait_for_screen(lambda s: harness.read_dials(s) == START, 30, "the dials")
                    for keyboard in range(KEYBOARDS):
                        # Right only moves the choice of dial, whether it
                        # comes as a key or only as one held on entering.
                        self.assertEqual(sway.finish(sway.keys(["down Right", "sleep 400", "up Right"])), "")
                        self.assertTrue(bax.running(), f"bax ended with status {bax.process.returncode} "
                                        f"at keyboard {keyboard + 1}: {bax.stderr().strip()}")
                    # A key typed before bax has taken the keyboard goes
                    # nowhere: nine, one after another, until one has turned
                    # a dial (nine turns never bring a dial back to its digit).
                    keys = sway.keys(["sleep 300", "Down"] * 9)
                    bax.wait_for_screen(lambda s: one_dial_turned(harness.read_dials(s)), 30,
                                        "a dial turned by the last keyboard")
                    self.assertEqual(sway.finish(keys), "")
                    sway.close_window()
                    self.assertEqual((bax.wait_exit(), bax.stderr().strip()), (0, ""))


if __name__ == "__main__":
    unittest.main()
