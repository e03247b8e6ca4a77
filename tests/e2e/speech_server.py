# SPDX-License-Identifier: GPL-2.0-or-later
"""A speech-dispatcher of the test's own: a user-mode server in a folder of
its own (its runtime folder, configuration, log and socket), espeak-ng as
its output module, and ALSA writing what it says into a file in place of a
sound card. It runs as whoever runs the test, root or not.

    with speech_server.SpeechServer() as server:
        run the program with server.env (SPEECHD_ADDRESS)
        server.wait_for(lambda s: "dial one" in s.texts_said(), 20, "dial one")
        for said in server.texts(): said.text, said.queued, said.outcome
        server.languages(), server.sound_seconds()

Everything it knows comes from the server's log, at the level that records
each text and each cancel with the server's time (the wall clock, as
time.time() gives it). The sound is 16-bit mono at SAMPLE_RATE: the plug
in front of the file takes espeak-ng's sound to that form.

SpeechServer(start=False) only lays the folder out: a client given
client_env() then starts the server itself, as speech-dispatcher's clients
do (its autospawn); adopt() finds that server so that close() ends it too.

Standard library only, and harness.py beside it. It needs
speech-dispatcher, speech-dispatcher-espeak-ng and espeak-ng.
"""

import array
import calendar
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

import harness

SAMPLE_RATE = 22050
SERVER = "speech-dispatcher"

# Each line of the log begins with the server's time, ctime()'s form and
# the microseconds (unpadded); a message may run on over further lines.
_ENTRY = re.compile(r"\[(\w{3} \w{3} +\d+ \d\d:\d\d:\d\d \d{4}) : (\d+)\] speechd: ?(.*)")

# What the log shows, and the kind of event each is.
_EVENTS = [
    ("queued", re.compile(r"Queueing message \|(.*)\| with priority \d+$", re.S)),
    ("cancel", re.compile(r"Cancel received from fd \d+")),
    # Taken from the queue and handed to the output module.
    ("sent", re.compile(r"MSG before index marking: \|(.*)\|, ssml_mode=", re.S)),
    # The module has begun to speak the text, or was stopped while it still
    # made its sound; the sound it made has been played to its end.
    ("begin", re.compile(r"Event from output module[^|]*\|701 BEGIN")),
    ("stop", re.compile(r"Event from output module[^|]*\|703 STOP")),
    ("end", re.compile(r"playback thread reporting end")),
    # The language a client asked for, and the one the output module was
    # given with a text to speak.
    ("language", re.compile(r"DATA:\|SET SELF LANGUAGE (\S+)")),
    ("module language", re.compile(r"Command sent to output module: \|pitch=.*?\nlanguage=(\S+)", re.S)),
]


class Said:
    """One text the server was given: when it was queued and, as far as the
    log has come, when it was handed to the output module (sent), when the
    module began to speak it and how it ended: "ended" (played to its end),
    "cut" (cancelled once handed to the module), "dropped" (cancelled while
    still queued) or None (not yet)."""

    def __init__(self, text, queued):
        self.text, self.queued = text, queued
        self.sent = None
        self.begun = None
        self.outcome = None
        self.finished = None

    def __repr__(self):
        return f"Said({self.text!r}, {self.outcome})"


class SpeechServer:
    def __init__(self, start=True, timeout=30):
        if shutil.which(SERVER) is None:
            raise harness.HarnessError(f"{SERVER} is not installed (./build.sh install-test-tools)")
        self.dir = tempfile.mkdtemp(prefix="bax-speech-")
        self.process = None
        self.pid = None
        self._events = []
        self._log_offset = 0
        self._log_rest = b""
        self._entry = None
        self._last_time = 0
        try:
            self._lay_out()
            if start:
                self._start(timeout)
        except BaseException:
            self.close()
            raise

    # The folder: runtime folder, configuration, the sound card's file.

    def _lay_out(self):
        self.runtime = os.path.join(self.dir, "runtime")
        self.home = os.path.join(self.dir, "home")
        self.config = os.path.join(self.dir, "config")
        self.log_dir = os.path.join(self.dir, "log")
        conf = os.path.join(self.config, "speech-dispatcher")
        os.mkdir(self.runtime, 0o700)
        for folder in (self.home, self.log_dir, os.path.join(conf, "modules")):
            os.makedirs(folder)
        self.socket = os.path.join(self.dir, "speechd.sock")
        self.sound_file = os.path.join(self.dir, "sound.raw")
        self.log_file = os.path.join(self.log_dir, "speech-dispatcher.log")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            # Level 5 records each text queued, each cancel and what the
            # module and the playback say of it.
            f.write(f'CommunicationMethod "unix_socket"\nSocketPath "{self.socket}"\n'
                    f'LogLevel 5\nLogDir "{self.log_dir}"\n'
                    'AudioOutputMethod "alsa"\nAudioALSADevice "default"\n'
                    'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
                    'DefaultModule espeak-ng\nDefaultLanguage "en"\n')
        with open(os.path.join(conf, "modules", "espeak-ng.conf"), "w") as f:
            f.write("Debug 0\n")
        # No sound card: ALSA's default device writes the sound into a file,
        # in one form whatever espeak-ng's own.
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default {\n"
                    "    type plug\n"
                    f"    slave {{ pcm \"capture\"; format S16_LE; channels 1; rate {SAMPLE_RATE} }}\n"
                    "}\n"
                    "pcm.capture {\n"
                    "    type file\n"
                    "    slave.pcm { type null }\n"
                    f"    file \"{self.sound_file}\"\n"
                    "    format \"raw\"\n"
                    "    truncate false\n"
                    "}\n")
        self.address = "unix_socket:" + self.socket
        self.env = {"SPEECHD_ADDRESS": self.address}

    def _server_env(self):
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                "XDG_RUNTIME_DIR": self.runtime, "XDG_CONFIG_HOME": self.config,
                # The log's times in UTC, which time.time() is read against.
                "TZ": "UTC", "LANG": "C.UTF-8"}

    def client_env(self):
        """What a client needs to start this server itself when it finds
        none: the address, and the server's folders as its own."""
        return dict(self._server_env(), SPEECHD_ADDRESS=self.address)

    def _start(self, timeout):
        self._out = open(os.path.join(self.dir, "server.out"), "wb")
        # A session of its own: whatever it leaves behind ends with it.
        self.process = subprocess.Popen(
            [SERVER, "--run-single", "--timeout", "0",
             "--communication-method", "unix_socket", "--socket-path", self.socket,
             "--config-dir", os.path.join(self.config, "speech-dispatcher"),
             "--pid-file", os.path.join(self.dir, "server.pid")],
            env=self._server_env(), stdin=subprocess.DEVNULL, stdout=self._out,
            stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.process.pid
        harness.wait_until(self._answers, timeout, f"{SERVER} to answer on its socket")

    def _running(self):
        if self.process is not None:
            return self.process.poll() is None
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        except PermissionError:
            pass
        # A server adopted, not ours to wait for: gone once it is a zombie.
        try:
            with open(f"/proc/{self.pid}/stat") as f:
                return f.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def _answers(self):
        if not self._running():
            raise harness.HarnessError(f"{SERVER} ended before it answered{self._note()}")
        if not os.path.exists(self.socket):
            return False
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.settimeout(5)
            try:
                probe.connect(self.socket)
                probe.sendall(b"QUIT\r\n")
                reply = probe.recv(256)
            except OSError:
                return False
        return reply.startswith(b"231")

    def adopt(self, timeout=30):
        """Finds the server a client started (SpeechServer(start=False)),
        by the pid file it writes, once it answers."""
        pid_file = os.path.join(self.runtime, "speech-dispatcher", "pid", "speech-dispatcher.pid")

        def found():
            try:
                with open(pid_file) as f:
                    return int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                return None
        self.pid = harness.wait_until(found, timeout, f"the pid file of the {SERVER} a client started")
        harness.wait_until(self._answers, timeout, f"the {SERVER} a client started to answer")

    # What it said.

    def _read_log(self):
        try:
            with open(self.log_file, "rb") as f:
                f.seek(self._log_offset)
                data = f.read()
        except FileNotFoundError:
            return
        self._log_offset += len(data)
        lines = (self._log_rest + data).split(b"\n")
        self._log_rest = lines.pop()
        for raw in lines:
            line = raw.decode("utf-8", errors="replace")
            match = _ENTRY.match(line)
            if match:
                self._take_entry()
                stamp, micro, message = match.groups()
                when = calendar.timegm(time.strptime(stamp, "%a %b %d %H:%M:%S %Y")) + int(micro) / 1e6
                # The server reads the seconds and the microseconds apart:
                # at the turn of a second the seconds can lag by one.
                if when < self._last_time:
                    when += 1
                self._last_time = when
                self._entry = [when, message]
            elif self._entry is not None:
                self._entry[1] += "\n" + line

    def _take_entry(self):
        # An entry is known whole once the next one begins.
        if self._entry is not None:
            event = self._event(*self._entry)
            if event:
                self._events.append(event)
        self._entry = None

    @staticmethod
    def _event(when, message):
        for kind, pattern in _EVENTS:
            found = pattern.search(message)
            if found:
                return kind, when, found.group(1) if pattern.groups else None
        return None

    def events(self):
        """Every event the log holds so far, in order: (kind, time, text),
        kind "queued" or "sent" (text is the text), "cancel", "begin",
        "stop" or "end"."""
        self._read_log()
        # The last entry as far as it has come: what it says is on its first line.
        last = self._event(*self._entry) if self._entry is not None else None
        return self._events + ([last] if last else [])

    def texts(self):
        """Every text queued so far, in order, as Said."""
        said, current = [], None
        for kind, when, text in self.events():
            if kind == "queued":
                said.append(Said(text, when))
            elif kind == "sent":
                current = next((s for s in said if s.sent is None and s.text == text), None)
                if current is not None:
                    current.sent = when
            elif kind == "cancel":
                for s in said:
                    if s.outcome is None:
                        s.outcome = "cut" if s.sent is not None else "dropped"
                        s.finished = when
            elif current is None or kind in ("language", "module language"):
                continue
            elif kind == "begin":
                current.begun = current.begun or when
            elif current.outcome is None:
                current.outcome = "ended" if kind == "end" else "cut"
                current.finished = when
        return said

    def texts_said(self):
        return [s.text for s in self.texts()]

    def cancels(self):
        return [when for kind, when, _ in self.events() if kind == "cancel"]

    def languages(self):
        """The languages clients asked for, and those the output module was
        given with each text, in order: (asked, given)."""
        events = self.events()
        return ([text for kind, _, text in events if kind == "language"],
                [text for kind, _, text in events if kind == "module language"])

    def wait_for(self, condition, timeout, what):
        """Waits for condition(self) to be true (see harness.wait_until)."""
        def look():
            if not self._running():
                raise harness.HarnessError(f"{SERVER} ended while waiting for {what}{self._note()}")
            return condition(self)
        return harness.wait_until(look, timeout, what, interval=0.05)

    # What was heard.

    def sound(self):
        """Every sample played so far, as array('h')."""
        if not os.path.exists(self.sound_file):
            return array.array("h")
        return harness.read_samples(self.sound_file)

    def sound_seconds(self, threshold=1000):
        """How long the sound is, and how much of it is more than a whisper
        (a sample beyond `threshold`, in 20 ms steps): (seconds, loud seconds)."""
        samples = self.sound()
        step = SAMPLE_RATE // 50
        loud = sum(1 for i in range(0, len(samples), step)
                   if max(map(abs, samples[i:i + step]), default=0) > threshold)
        return len(samples) / SAMPLE_RATE, loud / 50

    def _note(self):
        tail = []
        for name in ("server.out", os.path.join("log", "speech-dispatcher.log")):
            try:
                with open(os.path.join(self.dir, name), "rb") as f:
                    f.seek(0, os.SEEK_END)
                    f.seek(max(0, f.tell() - 1500))
                    tail.append(f.read().decode(errors="replace").strip())
            except OSError:
                pass
        text = "\n".join(t for t in tail if t)
        return f": {text}" if text else ""

    # The end.

    def stop(self, timeout=20):
        """Ends the server (as the system ends it, by SIGTERM) and waits for
        it to go; what is left of its session is killed."""
        if self.pid is None:
            return
        if self._running():
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                harness.wait_until(lambda: not self._running(), timeout, f"{SERVER} to end")
            except harness.HarnessError:
                os.kill(self.pid, signal.SIGKILL)
        if self.process is not None:
            self.process.wait(timeout=timeout)
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            self._out.close()
        self.pid = None

    def close(self):
        self.stop()
        if os.environ.get("BAX_E2E_KEEP") == "1":
            print(f"the speech server's files kept in {self.dir}", file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
