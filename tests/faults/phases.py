# SPDX-License-Identifier: GPL-2.0-or-later
"""The three phases of a run of `bax 1234`, reached through the harness:
the title while the picture loads, the dial loop, and the opened lock's
second on the screen before the run ends.

Each is a context manager: the caller acts inside its block. The title and
the opened lock are reached at a frame of theirs with bax held still
(harness.Bax.frames), so that a busy machine cannot carry the run past the
phase before the caller has acted; bax goes on when the block ends. The
dial loop waits for keys: there bax runs."""

import contextlib

import harness

# The keys that open `bax 1234`, the last one apart.
SOLVE = ["Down", "Right", "Down", "Right", "Down", "Right"]
LAST = "Down"
OPEN = [1, 2, 3, 4]

# The opened lock stays for the machine's count to a thousand: a second.
OPENING_SECONDS = 1.0


@contextlib.contextmanager
def title(test, bax):
    """Held at the first frame of the title, with steps of it still to come."""
    with contextlib.closing(bax.frames(since=-1)) as frames:
        for image in frames:
            step = harness.title_step(image)
            if step is not None:
                test.assertLess(step, harness.TITLE_STEPS - 1, "the title was nearly done")
                break
            test.assertIn(None, harness.read_dials(image), "the lock came before the title")
        yield None


@contextlib.contextmanager
def play(test, bax):
    """The dial loop, waiting for the player's keys."""
    bax.wait_for_dials([2, 3, 4, 5])
    yield None


@contextlib.contextmanager
def opening(test, bax):
    """Held at the frame that shows the opened lock, at the start of its
    second; yields the moment bax took the key that opened it (its trace's)."""
    bax.wait_for_dials([2, 3, 4, 5])
    bax.key(*SOLVE)
    bax.wait_for_dials([1, 2, 3, 5])
    since = len(bax.trace())
    bax.key(LAST)
    line, taken = bax.wait_for_trace("key", since)
    with contextlib.closing(bax.frames(since=line)) as frames:
        image = next(frames)
        test.assertTrue(harness.is_opened_lock(image, OPEN), "the frame after the last key is not "
                        f"the opened lock: the dials read {harness.read_dials(image)}")
        yield taken


PHASES = {"title": title, "play": play, "opening": opening}
