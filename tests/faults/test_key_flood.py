# SPDX-License-Identifier: GPL-2.0-or-later
"""A flood of real key presses: cursor keys with Ctrl, Alt, Shift and the
Windows key, the keypad with Num Lock on and off, function keys and others,
sent as fast as the X server takes them. Only the plain cursor keys (Shift
allowed) turn and move the dials, and not one of them is lost."""

import random
import unittest

import harness

ARROWS = {"Up", "Down", "Left", "Right"}

# Keys that must do nothing to the dials. Alt+Return is left out, as it is
# the host's full-screen switch, and so is F12, which saves the screen.
IGNORED = ["ctrl+Up", "ctrl+Down", "ctrl+Left", "ctrl+Right", "alt+Up", "alt+Down", "alt+Left",
           "alt+Right", "super+Up", "ctrl+alt+Down", "ctrl+shift+Right",
           "KP_Up", "KP_Down", "KP_Left", "KP_Right", "KP_8", "KP_2", "KP_4", "KP_6", "KP_Home",
           "KP_Enter", "F1", "F5", "F10", "F11", "Escape", "Return", "BackSpace", "Tab",
           "Home", "End", "Prior", "Next", "Insert", "Delete", "a", "shift+a", "ctrl+c", "q",
           "1", "space"]
TURNING = ["Up", "Down", "Left", "Right", "shift+Up", "shift+Down", "shift+Left", "shift+Right"]


def press(model, key):
    """The dials and the selected dial after `key`, as the game plays it."""
    dials, selected = model
    name = key.split("+")[-1]
    if name not in ARROWS or any(m in key for m in ("ctrl", "alt", "super")):
        return model
    dials = list(dials)
    if name == "Up":
        dials[selected] = (dials[selected] + 1) % 10
    elif name == "Down":
        dials[selected] = (dials[selected] + 9) % 10
    elif name == "Left":
        selected = max(selected - 1, 0)
    else:
        selected = min(selected + 1, 3)
    return dials, selected


def flood(seed, count, model):
    """Keys from the lock as `model` has it that never open it on the way,
    and the model after them."""
    rng = random.Random(seed)
    while True:
        after, keys, opened = model, [], False
        for _ in range(count):
            key = rng.choice(TURNING) if rng.random() < 0.3 else rng.choice(IGNORED)
            keys.append(key)
            after = press(after, key)
            opened = opened or after[0] == [1, 2, 3, 4]
        if not opened:
            return keys, after


class KeyFloodTest(unittest.TestCase):
    def test_only_plain_cursor_keys_turn_the_dials(self):
        with harness.XServer() as x, harness.Bax(x, ["1234"]) as bax:
            bax.wait_for_dials([2, 3, 4, 5])
            model = ([2, 3, 4, 5], 0)
            # Num Lock off, on, and off again.
            for seed, numlock in ((1, False), (2, True), (3, False)):
                with self.subTest(seed=seed, numlock=numlock):
                    if numlock:
                        bax.key("Num_Lock")
                    keys, model = flood(seed, 400, model)
                    # A few milliseconds apart: with none, xdotool's own chords
                    # lose presses before the X server sees them (xev misses
                    # them too), which would say nothing about bax.
                    bax.key(*keys, delay=8)
                    bax.wait_for_dials(model[0], timeout=30)
                    if numlock:
                        bax.key("Num_Lock")
            self.assertTrue(bax.running())
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
            self.assertEqual(bax.stderr().strip(), "")


if __name__ == "__main__":
    unittest.main()
