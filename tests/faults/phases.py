# SPDX-License-Identifier: GPL-2.0-or-later
"""The three phases of a run of `bax 1234`, reached through the harness:
the title while the picture loads, the dial loop, and the opened lock's
second on the screen before the run ends."""

import time

import harness

# The keys that open `bax 1234`, the last one apart.
SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right"]
LAST = "Down"
OPEN = [1, 2, 3, 4]

# The opened lock stays for the machine's count to a thousand: a second.
OPENING_SECONDS = 1.0


def to_title(test, bax):
    step = harness.title_step(bax.wait_for_title())
    test.assertLess(step, harness.TITLE_STEPS - 1, "the title was nearly done")


def to_play(test, bax):
    bax.wait_for_dials([2, 3, 4, 5])


def to_opening(test, bax):
    """Opens the lock; returns the moment bax took the key that opened it
    (from its trace: the run needs Bax(trace=True)), and comes back a fifth
    of a second after it, while the opened lock is on the screen for its
    second. No screenshot is taken then: the second is too short to spend
    looking."""
    to_play(test, bax)
    bax.key(*SOLVE)
    bax.wait_for_dials([1, 2, 3, 5])
    before = len(bax.key_times())
    bax.key(LAST)
    taken = harness.wait_until(lambda: bax.key_times()[before:], 10, f"bax to take {LAST}")[0]
    time.sleep(max(0.0, taken + 0.2 - time.monotonic()))
    return taken


PHASES = {"title": to_title, "play": to_play, "opening": to_opening}
