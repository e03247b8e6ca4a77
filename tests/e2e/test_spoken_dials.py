# SPDX-License-Identifier: GPL-2.0-or-later
"""The dials spoken, as a player who cannot see the screen hears them: the
real program under Xvfb with BAX_SPEAK=1, keys by xdotool, and a
speech-dispatcher of the test's own (speech_server.py) whose log says which
texts came and when. The texts arrive in order, none while a click's tones
sound (bax's trace says when each sound began), and a second key cuts the
first text short. In Japanese the server is told the language, speaks the
Japanese texts with espeak-ng's Japanese voice, in the same order. Without a
speech-dispatcher one line says so and the game plays on.
"""

import os
import time
import unittest

import harness
import speech_server

WAIT = 30
TICK = 1 / 600.5
# A click: two tones of 13 ticks with 4 between; the speech must not begin
# while they sound (from the buffer that starts them).
CLICK_TONES = (13 + 4 + 13) * TICK


def wall_from_monotonic():
    """What to add to time.monotonic() to get the wall clock the server's log keeps."""
    return time.time() - time.monotonic()


def said_out(server):
    """Waits until the last text has been said to its end (or cut): the next
    key then cuts nothing, and the click before the words is long over."""
    server.wait_for(lambda s: s.texts()[-1].outcome is not None, WAIT, "the words to be said")


def spoken(digits, dial):
    return f"Dials {' '.join(map(str, digits))}, dial {dial} picked"


class SpokenDialsTest(unittest.TestCase):
    def test_a_game_heard_in_order_never_over_a_click_and_each_key_cutting_the_last(self):
        with speech_server.SpeechServer() as server, harness.XServer() as x, \
                harness.Bax(x, env={"BAX_SPEAK": "1", **server.env}) as bax:
            digits = harness.read_dials(bax.wait_for_play())
            server.wait_for(lambda s: spoken(digits, 1) in s.texts_said(), WAIT, "the first view")
            expected = [spoken(digits, 1)]

            # Dial 1 all the way round: ten turns, some of which click (it
            # comes into step with each of the other dials' errors once).
            for turn in range(10):
                bax.key("Up")
                digits[0] = (digits[0] + 1) % 10
                expected.append(str(digits[0]))
                server.wait_for(lambda s: len(s.texts_said()) >= len(expected), WAIT,
                                f"the words after turn {turn + 1}")
                said_out(server)
            bax.key("Right")
            expected.append(f"Dial 2, {digits[1]}")
            server.wait_for(lambda s: len(s.texts_said()) >= len(expected), WAIT, "the dial picked")
            said_out(server)
            # Space asks for all four again.
            bax.key("space")
            expected.append(spoken(digits, 2))
            server.wait_for(lambda s: len(s.texts_said()) >= len(expected), WAIT, "all four again")
            said_out(server)

            # Two keys at once: the second cuts the first's words.
            bax.key("Down", "Down", delay=30)
            digits[1] = (digits[1] - 2) % 10
            server.wait_for(lambda s: s.texts_said()[-1:] == [str(digits[1])], WAIT, "the second key's words")
            # The words of a key that opened the lock by chance end in Open.
            said = server.texts()
            cancels = server.cancels()
            sounds = bax.trace_times("sound")
            offset = wall_from_monotonic()
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)

        texts = [s.text for s in said]
        if "Open" in texts:
            self.skipTest("the random lock opened on the way round")
        self.assertEqual(texts[:len(expected)], expected)
        # The first Down's words were cut short by the second key, or never
        # came; the second's came. (The test's server plays at once into a
        # file, so a word as short as a digit may be over before the cut:
        # the cut is the cancel bax sent between the two.)
        self.assertIn(texts[len(expected):], ([str((digits[1] + 1) % 10), str(digits[1])], [str(digits[1])]))
        if len(texts) > len(expected) + 1:
            first, second = said[len(expected)], said[len(expected) + 1]
            self.assertTrue(any(first.queued <= cancel <= second.queued for cancel in cancels),
                            f"no cut between {first.text!r} and {second.text!r}")
        # Each text queued before the next came is cancelled by the next key.
        self.assertGreaterEqual(len(cancels), len(expected) - 1)

        # None began while a click sounded, and some turn clicked.
        clicks = [offset + start for start in sounds]
        self.assertTrue(clicks, "no turn of dial 1 clicked")
        for s in said:
            for click in clicks:
                self.assertFalse(click - 0.001 < s.queued < click + CLICK_TONES,
                                 f"{s.text!r} came {1000 * (s.queued - click):.1f} ms into a click")

    def test_a_held_space_bar_asks_for_the_dials_once_and_its_repeats_cut_nothing(self):
        with speech_server.SpeechServer() as server, harness.XServer() as x, \
                harness.Bax(x, ["1234"], env={"BAX_SPEAK": "1", **server.env}) as bax:
            bax.wait_for_dials([2, 3, 4, 5])
            server.wait_for(lambda s: spoken([2, 3, 4, 5], 1) in s.texts_said(), WAIT, "the first view")
            said_out(server)
            # Held as a player holds it, with the X server repeating it: the
            # game has the space and its repeats, as on the machine.
            x.repeat_keys()
            since = len(bax.trace())
            bax.key_down("space")
            harness.wait_until(lambda: len(bax.trace_times("key", since)) >= 11, WAIT, "ten repeats")
            bax.key_up("space")
            # A key after it says what it picked: nothing else came between.
            since = len(bax.trace())
            bax.key("Right")
            server.wait_for(lambda s: s.texts_said()[-1:] == ["Dial 2, 3"], WAIT, "the key after it")
            right = bax.trace_times("key", since)[0] + wall_from_monotonic()
            said = server.texts()
            cancels = server.cancels()
            bax.request_close()
            self.assertEqual(bax.wait_exit(), 0)
        self.assertEqual([s.text for s in said], [spoken([2, 3, 4, 5], 1)] * 2 + ["Dial 2, 3"])
        again = said[1]
        self.assertEqual([c for c in cancels if again.queued < c < right], [],
                         "the space bar's repeats cut its dials short")

    def test_a_practice_game_spoken_in_japanese(self):
        keys = [("Left", "ダイヤル1、2"), ("Down", "1"), ("Right", "ダイヤル2、3"), ("Down", "2"),
                ("Right", "ダイヤル3、4"), ("Down", "3"), ("Right", "ダイヤル4、5")]
        with speech_server.SpeechServer() as server, harness.XServer() as x, \
                harness.Bax(x, ["1234"], env={"BAX_SPEAK": "1", "LANG": "ja_JP.UTF-8", **server.env}) as bax:
            bax.wait_for_dials([2, 3, 4, 5])
            expected = ["ダイヤル 2 3 4 5、ダイヤル1を選択"]
            server.wait_for(lambda s: s.texts_said() == expected, WAIT, "the first view")
            for key, words in keys:
                bax.key(key)
                expected.append(words)
                server.wait_for(lambda s: len(s.texts_said()) >= len(expected), WAIT, f"the words after {key}")
                said_out(server)
            # The last turn opens the lock: its digit may be said before the
            # opening is, or be overtaken by it.
            bax.key("Down")
            server.wait_for(lambda s: s.texts_said()[-1:] == ["開きました"], WAIT, "the lock opened")
            self.assertEqual(bax.wait_exit(timeout=60), 0)
            texts = server.texts_said()
            asked, given = server.languages()
            # Whatever is still being said is said to its end.
            server.wait_for(lambda s: s.texts()[-1].outcome is not None, WAIT, "the last words to end")
            seconds, loud = server.sound_seconds()
        self.assertIn(texts[len(expected):], (["開きました"], ["4", "開きました"]))
        self.assertEqual(texts[:len(expected)], expected)
        self.assertEqual(asked, ["ja"])
        self.assertTrue(given and all(language == "ja" for language in given), given)
        # espeak-ng's Japanese voice said them: sound, not silence.
        self.assertGreater(loud, 1.0, f"{seconds:.1f} s of sound, {loud:.1f} s of it loud")

    def test_without_a_speech_server_one_line_and_the_game_plays_on(self):
        with speech_server.SpeechServer(start=False) as server, harness.XServer() as x:
            # No server, and none can be started: the client library finds
            # no speech-dispatcher on the PATH to start.
            empty = os.path.join(server.dir, "empty")
            os.mkdir(empty)
            env = {"BAX_SPEAK": "1", "PATH": empty,
                   "SPEECHD_ADDRESS": "unix_socket:" + os.path.join(server.dir, "none.sock")}
            with harness.Bax(x, args=["1234"], env=env) as bax:
                bax.wait_for_dials([2, 3, 4, 5])
                bax.play([("Down", [1, 3, 4, 5])])
                bax.request_close()
                self.assertEqual(bax.wait_exit(), 0)
                lines = [line for line in bax.stderr().splitlines() if "spoken" in line]
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith("bax: the dials cannot be spoken ("), lines[0])


if __name__ == "__main__":
    unittest.main()
