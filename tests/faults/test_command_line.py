# SPDX-License-Identifier: GPL-2.0-or-later
"""Command lines of any bytes, through the real program's argv: bytes that
are no UTF-8, control bytes, a 100,000-byte argument, a thousand arguments.
Each gives the lock its first four characters say (a non-digit is 0), every
dial one step above its digit."""

import unittest

import harness

CASES = [
    # (what, arguments, the dials the lock starts with)
    ("bytes that are no UTF-8", [b"\xff\xfe\x019"], [1, 1, 1, 0]),
    ("control bytes", [b"\x1b[2J"], [1, 1, 3, 1]),
    ("a tab first", ["\t123"], [1, 2, 3, 4]),
    ("a 100,000-byte argument", ["3" * 100000], [4, 4, 4, 4]),
    ("a thousand arguments", ["7"] * 1000, [8, 1, 8, 1]),
]


class CommandLineTest(unittest.TestCase):
    def test_any_bytes_give_the_digits_of_the_first_four_characters(self):
        with harness.XServer() as x:
            for what, arguments, dials in CASES:
                with self.subTest(what), harness.Bax(x, arguments, fast=True) as bax:
                    bax.wait_for_dials(dials)
                    bax.request_close()
                    self.assertEqual(bax.wait_exit(), 0)
                    self.assertEqual(bax.stderr().strip(), "")
                    self.assertEqual(harness.tones(bax.samples()), [], "a command line keeps the lock silent")


if __name__ == "__main__":
    unittest.main()
