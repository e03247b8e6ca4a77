# SPDX-License-Identifier: GPL-2.0-or-later
"""The system's voice on Linux against a speech-dispatcher of the test's own
(speech_server.py): the texts reach it in order, each new one cancelling
the one before, a burst keeps its last word, Hush cancels, and the sound is
speech; a server that goes away in the middle does no harm, none at all is
one line, and none running is started as speech-dispatcher's clients start it.

speech_tool (BAX_SPEECH_TOOL) holds the voice and takes its commands on
standard input; each wait is for the server's log or the tool's answer.
"""

import os
import select
import subprocess
import tempfile
import time
import unittest

import harness
import speech_server

# The longest any wait here may take on a loaded machine.
WAIT = 30


class Tool:
    """speech_tool, run with `env` over the test's environment (None
    removes a variable)."""

    def __init__(self, env):
        program = os.environ.get("BAX_SPEECH_TOOL")
        if not program:
            raise harness.HarnessError("BAX_SPEECH_TOOL names no speech_tool")
        run_env = {k: v for k, v in dict(os.environ, **env).items() if v is not None}
        self.process = subprocess.Popen([program], env=run_env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self._out = b""

    def line(self, timeout=WAIT):
        """The tool's next line of output."""
        end = time.monotonic() + timeout
        while b"\n" not in self._out:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                raise harness.HarnessError(f"speech_tool said nothing within {timeout:g} s")
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                raise harness.HarnessError(f"speech_tool ended ({self.process.wait()}): "
                                           f"{self.process.stderr.read().decode(errors='replace')}")
            self._out += chunk
        line, self._out = self._out.split(b"\n", 1)
        return line.decode()

    def opened(self):
        return self.line() == "open"

    def send(self, command):
        """Hands a command over and waits for the call to have returned."""
        self.process.stdin.write(command.encode() + b"\n")
        self.process.stdin.flush()
        answer = self.line()
        if answer != "done " + command:
            raise harness.HarnessError(f"speech_tool answered {answer!r} to {command!r}")

    def finish(self, timeout=WAIT):
        """Ends the input; the exit status, once the voice has closed."""
        self.process.stdin.close()
        closed = self.line(timeout)
        if closed != "closed":
            raise harness.HarnessError(f"speech_tool said {closed!r} at the end")
        return self.process.wait(timeout=timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            if not stream.closed:
                stream.close()


def queued_after(server, index, text):
    """The texts queued after the index-th event, once `text` is among them."""
    return server.wait_for(lambda s: text in [e[2] for e in s.events()[index:] if e[0] == "queued"],
                           WAIT, f"{text!r} to be queued")


class SpeechTest(unittest.TestCase):
    def server(self, **options):
        server = speech_server.SpeechServer(**options)
        self.addCleanup(server.close)
        return server

    def tool(self, env):
        tool = Tool(env)
        self.addCleanup(tool.close)
        return tool

    def assert_each_cancelled_before_the_next(self, events):
        """Every text queued after another has a cancel between the two in
        the log: a new text cuts what is still being said."""
        last = None
        for i, (kind, _, text) in enumerate(events):
            if kind != "queued":
                continue
            if last is not None:
                between = [e[0] for e in events[last + 1:i]]
                self.assertIn("cancel", between, f"no cancel before {text!r}: {events[last:i + 1]}")
            last = i

    def test_texts_arrive_in_order_each_cutting_the_one_before(self):
        server = self.server()
        tool = self.tool(server.env)
        self.assertTrue(tool.opened())
        texts = ["Dial one, three.", "Dial two, seven: a click.", "The lock is open!"]
        for text in texts:
            tool.send("say " + text)
            queued_after(server, 0, text)
        self.assertEqual(tool.finish(), 0)
        self.assertEqual(server.texts_said(), texts)
        self.assert_each_cancelled_before_the_next(server.events())
        # The last text is said to its end after the voice has closed.
        server.wait_for(lambda s: s.texts()[-1].outcome == "ended", WAIT, "the last text to end")

    def test_a_burst_keeps_its_last_word(self):
        server = self.server()
        tool = self.tool(server.env)
        self.assertTrue(tool.opened())
        burst = [f"Dial {n}." for n in range(1, 9)]
        for text in burst:
            tool.send("say " + text)
        queued_after(server, 0, burst[-1])
        said = server.texts_said()
        # Those passed over while the connection was busy never reach the
        # server; those that did, came in order.
        self.assertEqual(said[-1], burst[-1])
        self.assertEqual(said, [t for t in burst if t in said])
        self.assert_each_cancelled_before_the_next(server.events())
        self.assertEqual(tool.finish(), 0)

    def test_hush_cancels_and_says_nothing_more(self):
        server = self.server()
        tool = self.tool(server.env)
        self.assertTrue(tool.opened())
        long_text = "The dials turn one step at a time, and a click tells of each. " * 20
        tool.send("say " + long_text)
        server.wait_for(lambda s: any(t.begun for t in s.texts() if t.text == long_text), WAIT,
                        "the long text to begin")
        start = len(server.events())
        tool.send("hush")
        server.wait_for(lambda s: "cancel" in [e[0] for e in s.events()[start:]], WAIT,
                        "the cancel of the hush")
        self.assertEqual(tool.finish(), 0)
        said = server.texts()
        self.assertEqual([t.text for t in said], [long_text])
        # Played to its end before the cancel came, or cut by it.
        self.assertIn(said[0].outcome, ("ended", "cut"))

    def test_the_sound_is_speech(self):
        server = self.server()
        tool = self.tool(server.env)
        self.assertTrue(tool.opened())
        text = "Dial three, nine. The lock is open."
        tool.send("say " + text)
        self.assertEqual(tool.finish(), 0)
        server.wait_for(lambda s: s.texts() and s.texts()[-1].outcome == "ended", WAIT,
                        "the text to be said to its end")
        seconds, loud = server.sound_seconds()
        # espeak-ng says it in about two seconds, most of them voiced.
        self.assertGreater(seconds, 1.0)
        self.assertGreater(loud, 0.8)

    def test_a_server_that_goes_away_does_no_harm(self):
        server = self.server()
        tool = self.tool(server.env)
        self.assertTrue(tool.opened())
        tool.send("say Dial one, three.")
        queued_after(server, 0, "Dial one, three.")
        server.stop()
        for command in ("say Dial two, seven.", "hush", "say The lock is open.", "hush"):
            tool.send(command)
        self.assertEqual(tool.finish(), 0)

    def test_no_server_is_one_line(self):
        with tempfile.TemporaryDirectory(prefix="bax-speech-") as folder:
            socket_path = os.path.join(folder, "speechd.sock")
            # The client library starts a server as SPEECHD_CMD names it
            # when none answers: here none starts either.
            for missing, command, because in [
                    ("no server to start", os.path.join(folder, "no-such-server"), "no-such-server"),
                    ("a server that will not start", "/bin/false", "refused to start")]:
                with self.subTest(missing=missing):
                    tool = Tool({"SPEECHD_ADDRESS": "unix_socket:" + socket_path,
                                 "SPEECHD_CMD": command})
                    try:
                        self.assertEqual(tool.process.wait(timeout=WAIT), 3)
                        lines = tool.process.stderr.read().decode().splitlines()
                    finally:
                        tool.close()
                    self.assertEqual(len(lines), 1, lines)
                    self.assertTrue(lines[0].startswith("no speech: "), lines)
                    self.assertIn(socket_path, lines[0])
                    self.assertIn(because, lines[0])

    def test_none_running_is_started(self):
        server = self.server(start=False)
        tool = self.tool(dict(server.client_env(), SPEECHD_CMD=None))
        self.assertTrue(tool.opened())
        server.adopt()
        tool.send("say Dial four, two.")
        queued_after(server, 0, "Dial four, two.")
        self.assertEqual(tool.finish(), 0)


if __name__ == "__main__":
    unittest.main()
