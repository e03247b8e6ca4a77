# SPDX-License-Identifier: GPL-2.0-or-later
"""No display: without DISPLAY (and no other video driver named), with a
DISPLAY where no X server listens, with an X server that refuses the
connection, with a video driver named that is not there, or with a display
that cannot make the window, bax says so in one line on stderr and ends with
status 2, at once; with an X server that hangs up on every connection before
it is set up, after a few tries, and the line says so. An X server that
hangs up on the first connections, as one does when it resets as its last
client leaves, or that is full at first, is tried again and the window
opens. An invisible driver the player names himself, in a list too, is his
to have."""

import os
import select
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest

import harness

QUICKLY = 5.0
# What bax waits in all between its tries of a display that fails as if it
# might not the next time (100, 200, 400 and 800 ms).
RETRIES = 1.5


class RefusingServer:
    """An Xvfb that lets in only clients holding a cookie nobody was given."""

    def __init__(self, folder):
        def field(data):
            return struct.pack(">H", len(data)) + data
        self.auth = os.path.join(folder, "server-auth")
        with open(self.auth, "wb") as f:
            # One entry for any host and display (family 65535), a random cookie.
            f.write(struct.pack(">H", 65535) + field(b"") + field(b"")
                    + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
        read, write = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-auth", self.auth, "-nolisten", "tcp",
                 "-screen", "0", "800x600x24"],
                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL)
        finally:
            os.close(write)
        number = b""
        try:
            while not number.endswith(b"\n"):
                if not select.select([read], [], [], 20)[0]:
                    raise harness.HarnessError("Xvfb gave no display number")
                chunk = os.read(read, 64)
                if not chunk:
                    raise harness.HarnessError("Xvfb ended before it was ready")
                number += chunk
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class HangingUpDisplay:
    """A display of its own number, taking X connections in the server's
    place: the first `refused` requests for a connection it ends, hanging up
    (`full` False, as an X server resetting as its last client leaves does)
    or answering as a full server does; those after them it hands on to the
    X server `to` (a harness.XServer), byte for byte. None refuses every one.
    `refusals` counts the requests it ended."""

    def __init__(self, refused=None, full=False, to=None):
        self.refused, self.full, self.to = refused, full, to
        self.refusals = 0
        self.lock = threading.Lock()
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for _ in range(20):
            self.display = harness.unserved_display()
            try:
                # Where libxcb looks first for the display: the abstract socket.
                self.listener.bind(f"\0/tmp/.X11-unix/X{self.display[1:]}")
                break
            except OSError:
                continue
        else:
            raise harness.HarnessError("no free display number to take connections on")
        self.listener.listen(16)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._take, args=(client,), daemon=True).start()

    def _take(self, client):
        # The client's request: its byte order, the protocol's version, and
        # the lengths of what it says of its authorisation. A connection that
        # asks for nothing (one that only looks for a server) is let go.
        request = b""
        while len(request) < 12:
            chunk = client.recv(12 - len(request))
            if not chunk:
                client.close()
                return
            request += chunk
        with self.lock:
            refuse = self.refused is None or self.refusals < self.refused
            self.refusals += refuse
        if refuse:
            if self.full:
                order = "<" if request[:1] == b"l" else ">"
                reason = b"Maximum number of clients reached"
                padded = reason + b"\0" * (-len(reason) % 4)
                client.sendall(struct.pack(order + "BBHHH", 0, len(reason), 11, 0, len(padded) // 4) + padded)
            client.close()
            return
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(f"\0/tmp/.X11-unix/X{self.to.display[1:]}")
        server.sendall(request)
        back = threading.Thread(target=self._pump, args=(server, client), daemon=True)
        back.start()
        self._pump(client, server)
        back.join()
        client.close()
        server.close()

    @staticmethod
    def _pump(source, sink):
        try:
            while chunk := source.recv(65536):
                sink.sendall(chunk)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()


class NoDisplayTest(unittest.TestCase):
    def test_one_line_and_a_failing_status(self):
        base = plain_environment()
        with tempfile.TemporaryDirectory(prefix="bax-nodisplay-") as empty, \
                harness.XServer() as served:
            refusing = RefusingServer(empty)
            self.addCleanup(refusing.close)
            # Each case's environment is made just before its run, so that the
            # display nobody serves is looked for at the last moment; `words`
            # are what the line must hold besides the program's name.
            cases = [
                ("no DISPLAY", lambda: {}, lambda env: ["display", "SDL_VIDEODRIVER"]),
                ("a DISPLAY nobody serves", lambda: {"DISPLAY": harness.unserved_display()},
                 lambda env: ["display", f"no X server is at {env['DISPLAY']}"]),
                ("a Wayland socket that is not there", lambda: {"XDG_RUNTIME_DIR": empty,
                                                                "WAYLAND_DISPLAY": "wayland-0"},
                 lambda env: ["display"]),
                # libX11 says so itself; bax makes its words part of its own line.
                ("an X server that refuses the connection",
                 lambda: {"DISPLAY": refusing.display,
                          "XAUTHORITY": os.path.join(empty, "no-cookies")},
                 lambda env: ["display", f"({first_x_complaint(env)})"]),
                # SDL's own reason names the driver it could not find.
                ("a video driver that is not there", lambda: {"SDL_VIDEODRIVER": "none-such"},
                 lambda env: ["video", "none-such"]),
                # A display whose server cannot make the window: a visual it does not have.
                ("a window the display cannot make",
                 lambda: {"DISPLAY": served.display, "SDL_VIDEO_X11_WINDOW_VISUALID": "0x7fffffff"},
                 lambda env: ["window", "opened"]),
            ]
            for what, environment, words in cases:
                with self.subTest(what):
                    env = dict(base, **environment())
                    started = time.monotonic()
                    try:
                        done = subprocess.run([harness.binary(), "1234"], env=env,
                                              stdin=subprocess.DEVNULL, capture_output=True,
                                              timeout=30)
                    except subprocess.TimeoutExpired:
                        self.fail("bax was still running 30 s later")
                    took = time.monotonic() - started
                    lines = done.stderr.decode(errors="replace").strip().splitlines()
                    # The status that tells a script it was the display, not the game.
                    self.assertEqual(done.returncode, 2)
                    self.assertEqual(len(lines), 1, lines)
                    self.assertTrue(lines[0].startswith("bax: "), lines[0])
                    self.assertNotIn("()", lines[0])
                    for word in words(env):
                        self.assertIn(word, lines[0])
                    self.assertEqual(done.stdout, b"")
                    self.assertLess(took, QUICKLY, f"it took {took:.2f} s")

    def test_a_display_that_hangs_up_on_every_try_is_named_after_a_few(self):
        base = plain_environment()
        display = HangingUpDisplay()
        self.addCleanup(display.close)
        # SDL's X11 driver falling back on the invisible one, and the player's
        # own x11, which SDL then says is not there.
        for drivers, first in [(None, "bax: no display could be opened ("),
                               ("x11", "bax: cannot start the video (x11 not available: ")]:
            with self.subTest(drivers=drivers):
                env = dict(base, DISPLAY=display.display, SDL_AUDIODRIVER="dummy")
                if drivers:
                    env["SDL_VIDEODRIVER"] = drivers
                refusals = display.refusals
                started = time.monotonic()
                done = subprocess.run([harness.binary(), "1234"], env=env, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=30)
                took = time.monotonic() - started
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.decode(errors="replace").splitlines(), [
                    f"{first}the X server at {display.display} closed the connection before it "
                    f"was set up, 5 times)"])
                self.assertEqual(display.refusals - refusals, 5, "not tried five times")
                self.assertLess(took, QUICKLY + RETRIES, f"it took {took:.2f} s")

    def test_a_display_that_fails_at_first_is_tried_again_and_opens(self):
        for what, full in [("hangs up on the first connections, as a server resetting does", False),
                           ("is full for the first connections", True)]:
            with self.subTest(what), harness.XServer() as served:
                display = HangingUpDisplay(refused=3, full=full, to=served)
                self.addCleanup(display.close)
                env = {"DISPLAY": display.display, "SDL_VIDEODRIVER": None, "XDG_RUNTIME_DIR": None}
                with harness.Bax(served, ["1234"], fast=True, sound="dummy", env=env) as bax:
                    bax.wait_for_dials([2, 3, 4, 5])
                    self.assertEqual(display.refusals, 3, "bax's window opened without the server refusing it")
                    bax.send_signal(signal.SIGTERM)
                    self.assertEqual(bax.wait_exit(), 0)
                    # The refusals were the tries' own, not the player's to read.
                    self.assertEqual(bax.stderr().strip(), "")

    def test_an_invisible_driver_named_by_the_player_is_used(self):
        # SDL takes the first driver of the list that opens: here the last.
        bax = subprocess.Popen([harness.binary(), "1234"],
                               env=dict(plain_environment(), SDL_VIDEODRIVER="x11,offscreen",
                                        SDL_AUDIODRIVER="dummy"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            time.sleep(1.5)
            self.assertIsNone(bax.poll(), "bax did not stay to be played")
            # A run that is under way ends quietly when asked to.
            bax.send_signal(signal.SIGTERM)
            out, err = bax.communicate(timeout=10)
        finally:
            if bax.poll() is None:
                bax.kill()
                bax.communicate()
        self.assertEqual((bax.returncode, out, err), (0, b"", b""))


def plain_environment():
    """This environment without a display, a Wayland socket or any setting of
    SDL's or bax's own."""
    return {k: v for k, v in os.environ.items()
            if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XAUTHORITY")
            and not k.startswith(("SDL_", "BAX_"))}


def first_x_complaint(env):
    """What libX11 itself says first when another client cannot connect."""
    done = subprocess.run(["xdpyinfo"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=30)
    return done.stderr.decode(errors="replace").splitlines()[0]


if __name__ == "__main__":
    unittest.main()
