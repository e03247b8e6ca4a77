# SPDX-License-Identifier: GPL-2.0-or-later
"""Drives the real bax binary as a player meets it: its own X server, real
key events, screenshots of the window and the sound it hands to the device.

    with harness.XServer() as x, harness.Bax(x, ["1234"]) as bax:
        bax.wait_for_dials([2, 3, 4, 5])
        bax.key("Down")
        ...
        assert bax.wait_exit() == 0

Standard library only. It runs Xvfb, xset, xdotool and ImageMagick's
convert, and talks to the X server through libX11 (ctypes) for what those
tools cannot do: read the window's pixels at once, and ask the window to
close as a window manager would.

A test waits on what bax did, never on time: its trace (BAX_TRACE, kept for
every run: the keys it took, the frames it presented, the sounds it began),
its window and its exit. A moment of the game too short for a busy machine
to look at is looked at with bax held still (frames, frame_after).

The same game on Wayland: a headless sway of its own (Sway), bax in it
(WaylandBax), keys from wtype and screenshots from grim.

    with harness.Sway() as sway:
        keys = sway.keys(["sleep 3000", "Down", "Right"])
        with harness.WaylandBax(sway, ["1234"]) as bax:
            ...

Everything that waits has a time limit and raises HarnessError (an
AssertionError, so a test reports it as a failure) when it runs out: a limit
only stops a run that has hung, generous enough for a machine loaded many
times over its cores.

Settings from the environment:
    BAX_E2E_BINARY     the bax to run (default: bax on PATH)
    BAX_E2E_REFERENCE  the e2e_reference helper, for the picture and glyphs
    BAX_E2E_KEEP       1: keep each run's files (screens, sound, stderr)
    BAX_E2E_LSAN_SUPPRESSIONS  an instrumented build's leak suppressions, for
                       the runs on Wayland, whose user may not read the file
"""

import array
import contextlib
import ctypes
import ctypes.util
import glob
import json
import os
import pwd
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SAMPLE_RATE = 48000
WIDTH, HEIGHT = 640, 400

# The four dial digits: full-width glyphs in text row 15, columns 34, 38, 42, 46.
DIAL_CELLS = [(264, 224), (296, 224), (328, 224), (360, 224)]
CELL_WIDTH, CELL_HEIGHT = 16, 16

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)


class HarnessError(AssertionError):
    pass


def binary():
    return os.environ.get("BAX_E2E_BINARY") or shutil.which("bax") or "bax"


def _keep():
    return os.environ.get("BAX_E2E_KEEP") == "1"


def wait_until(condition, timeout, what, interval=0.02):
    """Calls condition() until it returns something true, and returns that."""
    end = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= end:
            raise HarnessError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def english(env):
    """`env` with the locale of a system in English, whatever the tester's:
    the host speaks the language LANGUAGE, LC_ALL, LC_MESSAGES and LANG name."""
    env = {k: v for k, v in env.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "C.UTF-8"
    return env


def _run(command, timeout=10, env=None, check=True):
    try:
        done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise HarnessError(f"{command[0]} did not finish within {timeout:g} s") from None
    if check and done.returncode != 0:
        raise HarnessError(f"{' '.join(command)} failed ({done.returncode}): "
                           f"{done.stderr.decode(errors='replace').strip()}")
    return done


# --- Images -----------------------------------------------------------------

class Image:
    """RGB pixels, 3 bytes each, rows top to bottom."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise HarnessError(f"a {width}x{height} image needs {width * height * 3} bytes, "
                               f"not {len(data)}")
        self.width, self.height, self.data = width, height, bytes(data)

    def __eq__(self, other):
        return (isinstance(other, Image) and (self.width, self.height, self.data)
                == (other.width, other.height, other.data))

    def __hash__(self):
        return hash((self.width, self.height, self.data))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def crop(self, x, y, width, height):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + width) * 3]
                for r in range(height)]
        return Image(width, height, b"".join(rows))

    def colours(self):
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}

    def differences(self, other, limit=10):
        """Up to `limit` (x, y, ours, theirs) where the two images differ."""
        if (self.width, self.height) != (other.width, other.height):
            raise HarnessError(f"{self.width}x{self.height} against {other.width}x{other.height}")
        found = []
        for i in range(0, len(self.data), 3):
            if self.data[i:i + 3] != other.data[i:i + 3]:
                x, y = (i // 3) % self.width, (i // 3) // self.width
                found.append((x, y, self.pixel(x, y), other.pixel(x, y)))
                if len(found) == limit:
                    break
        return found

    def with_dots(self, x0, y0, rows, colour):
        """A copy with a 16-dot glyph's set dots painted in `colour`."""
        data = bytearray(self.data)
        for dy, bits in enumerate(rows):
            for dx in range(16):
                if bits & (0x8000 >> dx):
                    i = ((y0 + dy) * self.width + x0 + dx) * 3
                    data[i:i + 3] = bytes(colour)
        return Image(self.width, self.height, data)

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


def parse_ppm(blob):
    """A binary PPM (P6) with 8-bit channels."""
    fields, pos = [], 0
    while len(fields) < 4:
        while pos < len(blob) and blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos)
            continue
        start = pos
        while pos < len(blob) and not blob[pos:pos + 1].isspace():
            pos += 1
        fields.append(blob[start:pos])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise HarnessError(f"not an 8-bit P6 image: {fields!r}")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, blob[pos + 1:pos + 1 + width * height * 3])


# --- What the machine itself draws ----------------------------------------------

_reference = None


def reference():
    """(picture, glyphs): the screen holding only the lock picture, as the
    machine composes it from the program's DATA, and the full-width glyphs
    by name ("0"-"9", "B", "A", "X", "[", "]"), 16 rows of 16 bits each."""
    global _reference
    if _reference is None:
        helper = os.environ.get("BAX_E2E_REFERENCE")
        if not helper:
            raise HarnessError("BAX_E2E_REFERENCE names no e2e_reference helper")
        with tempfile.TemporaryDirectory(prefix="bax-ref-") as tmp:
            path = os.path.join(tmp, "picture.ppm")
            done = _run([helper, path], timeout=30)
            with open(path, "rb") as f:
                picture = parse_ppm(f.read())
        glyphs = {}
        for line in done.stdout.decode().splitlines():
            name, *rows = line.split()
            glyphs[name] = [int(r, 16) for r in rows]
        _reference = (picture, glyphs)
    return _reference


def dial_screen(digits):
    """The screen of the dial loop: the picture with the digits in black."""
    picture, glyphs = reference()
    for (x, y), digit in zip(DIAL_CELLS, digits):
        picture = picture.with_dots(x, y, glyphs[str(digit)], BLACK)
    return picture


def cell_dots(image, x0, y0, colour):
    """The 16 x 16 cell at (x0, y0) as glyph rows: bits where it is `colour`."""
    rows = []
    for y in range(y0, y0 + CELL_HEIGHT):
        bits = 0
        for x in range(x0, x0 + CELL_WIDTH):
            if image.pixel(x, y) == colour:
                bits |= 0x8000 >> (x - x0)
        rows.append(bits)
    return rows


def shows_glyph(image, x0, y0, name, colour=WHITE):
    """Whether the cell at (x0, y0) holds exactly that glyph in `colour` on black."""
    _, glyphs = reference()
    lit = cell_dots(image, x0, y0, colour)
    dark = cell_dots(image, x0, y0, BLACK)
    return lit == glyphs[name] and all(a | b == 0xFFFF for a, b in zip(lit, dark))


# The title stands in text row 12 from column 32; while the picture loads,
# step by step (0-7), a bracket closes in on it from each side.
TITLE_Y = 176
TITLE_STEPS = 8


def bracket_columns(step):
    """The text columns (1-80) of the left and right bracket at a step."""
    return 32 + step, 48 - step


def title_step(image):
    """The loading step (0-7) the title screen shows, or None when it is not
    the title with both brackets at one step."""
    for step in range(TITLE_STEPS):
        left, right = bracket_columns(step)
        if (shows_glyph(image, (left - 1) * 8, TITLE_Y, "[")
                and shows_glyph(image, (right - 1) * 8, TITLE_Y, "]")):
            return step
    return None


def unscaled(image, x, y, scale):
    """The 640 x 400 screen drawn at a whole `scale` from (x, y) of `image`,
    back at scale 1; None unless every screen dot is a block of one colour
    (a screen smoothed by the scaling is no screen at a whole scale)."""
    if x < 0 or y < 0 or x + WIDTH * scale > image.width or y + HEIGHT * scale > image.height:
        return None
    step = 3 * scale
    rows = []
    for row in range(HEIGHT):
        start = ((y + row * scale) * image.width + x) * 3
        line = image.data[start:start + WIDTH * step]
        # Every row of the block as its first, every dot of a block as its first.
        for dy in range(1, scale):
            other = start + dy * image.width * 3
            if image.data[other:other + WIDTH * step] != line:
                return None
        channels = [line[c::step] for c in range(3)]
        for dx in range(1, scale):
            if any(line[3 * dx + c::step] != channels[c] for c in range(3)):
                return None
        out = bytearray(WIDTH * 3)
        for c in range(3):
            out[c::3] = channels[c]
        rows.append(bytes(out))
    return Image(WIDTH, HEIGHT, b"".join(rows))


def placement(width, height):
    """Where bax puts its screen in a window of `width` x `height` device
    pixels at least as large as the screen: (x, y, whole scale)."""
    scale = min(width // WIDTH, height // HEIGHT)
    return (width - WIDTH * scale) // 2, (height - HEIGHT * scale) // 2, scale


def read_png(path):
    """A PNG file's pixels, through ImageMagick."""
    done = _run(["convert", path, "-depth", "8", "ppm:-"], timeout=20)
    return parse_ppm(done.stdout)


# The lock's bar runs along these rows; opening the lock moves it to the left.
BAR_ROWS = range(124, 140)
PICTURE_LEFT, BAR_RIGHT_END = 218, 402


def is_opened_lock(image, digits=(1, 2, 3, 4)):
    """Whether a scale-1 screen shows the lock opened, its dials reading
    `digits`: all as the dials' screen but the bar's rows, where the bar's
    right end is gone and the bar sticks out to the left of the picture."""
    if read_dials(image) != list(digits):
        return False
    closed = dial_screen(digits)
    for y in range(image.height):
        if y not in BAR_ROWS and image.crop(0, y, image.width, 1) != closed.crop(0, y, closed.width, 1):
            return False
    bar = image.crop(0, BAR_ROWS.start, image.width, len(BAR_ROWS))
    return (bar.crop(BAR_RIGHT_END, 0, bar.width - BAR_RIGHT_END, bar.height).colours() == {bytes(BLACK)}
            and bytes(WHITE) in bar.crop(0, 0, PICTURE_LEFT, bar.height).colours())


def read_dials(image):
    """The four dial digits off a screenshot at scale 1: each an int, or None
    where the cell is not exactly the lock picture with one digit in black
    over it (the digits' cells take in a few dots of the windows' edges)."""
    picture, glyphs = reference()
    digits = []
    for x0, y0 in DIAL_CELLS:
        cell = image.crop(x0, y0, CELL_WIDTH, CELL_HEIGHT)
        under = picture.crop(x0, y0, CELL_WIDTH, CELL_HEIGHT)
        found = None
        for d in range(10):
            if cell == under.with_dots(0, 0, glyphs[str(d)], BLACK):
                found = d
        digits.append(found)
    return digits


# The keys that open `bax 1234`, with the dials a turn leaves (None: a move
# to the next dial, which changes nothing on the screen).
SOLVE_1234 = [("Down", [1, 3, 4, 5]), ("Right", None), ("Down", [1, 2, 4, 5]), ("Right", None),
              ("Down", [1, 2, 3, 5]), ("Right", None), ("Down", [1, 2, 3, 4])]


# --- Sound --------------------------------------------------------------------

def read_samples(path):
    """The signed 16-bit mono samples SDL's disk driver wrote (native order)."""
    with open(path, "rb") as f:
        blob = f.read()
    samples = array.array("h")
    samples.frombytes(blob[:len(blob) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def tones(samples):
    """Every stretch of sound, as (first sample, length, frequency in Hz).

    The beeper's square wave is never 0 while it sounds and exactly 0 in a
    silence, so a tone is a run of non-zero samples; its frequency comes from
    its whole half-periods (runs of one sign)."""
    found = []
    i, n = 0, len(samples)
    while i < n:
        if samples[i] == 0:
            i += 1
            continue
        start = i
        halves = []
        run_start = i
        while i < n and samples[i] != 0:
            if (samples[i] > 0) != (samples[run_start] > 0):
                halves.append(i - run_start)
                run_start = i
            i += 1
        frequency = SAMPLE_RATE / (2 * sum(halves) / len(halves)) if halves else 0.0
        found.append((start, i - start, frequency))
    return found


# --- The X server --------------------------------------------------------------

class _Xlib:
    """The few libX11 calls the command-line tools do not offer."""

    ClientMessage = 33

    class _ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class _Event(ctypes.Union):
        pass

    _Event._fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]

    class _Image(ctypes.Structure):
        # The leading fields of Xlib's XImage, up to the ones read here.
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    def __init__(self):
        name = ctypes.util.find_library("X11") or "libX11.so.6"
        x = ctypes.CDLL(name)
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x.XGetImage.restype = ctypes.POINTER(_Xlib._Image)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_Xlib._Image)]
        # Xlib's own handler ends the process on an error (a window that has
        # just gone, say): note it instead.
        self.errors = []
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._on_error = handler(lambda display, event: self.errors.append(event) or 0)
        x.XSetErrorHandler.argtypes = [handler]
        x.XSetErrorHandler(self._on_error)
        self.x = x

    def request_close(self, display, window):
        """What a window manager sends when the player closes the window:
        a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW."""
        x = self.x
        dpy = x.XOpenDisplay(display.encode())
        if not dpy:
            raise HarnessError(f"cannot open X display {display}")
        try:
            event = _Xlib._Event()
            message = event.xclient
            message.type = self.ClientMessage
            message.window = window
            message.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            message.format = 32
            message.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            message.data[1] = 0  # CurrentTime
            self.errors.clear()
            if x.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)) == 0:
                raise HarnessError("XSendEvent refused the close request")
            x.XSync(dpy, 0)
            if self.errors:
                raise HarnessError(f"the close request found no window {window:#x}")
        finally:
            x.XCloseDisplay(dpy)


    def grab(self, display, window):
        """The window's pixels now, read straight from the X server: an
        Image in a few milliseconds, where import takes a tenth of a second
        and more on a busy machine. None when the window is gone or not a
        24-bit one."""
        x = self.x
        dpy = x.XOpenDisplay(display.encode())
        if not dpy:
            raise HarnessError(f"cannot open X display {display}")
        try:
            self.errors.clear()
            root, px, py = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
            width, height, border, depth = (ctypes.c_uint() for _ in range(4))
            if not x.XGetGeometry(dpy, window, ctypes.byref(root), ctypes.byref(px), ctypes.byref(py),
                                  ctypes.byref(width), ctypes.byref(height), ctypes.byref(border),
                                  ctypes.byref(depth)):
                return None
            image = x.XGetImage(dpy, window, 0, 0, width.value, height.value, 0xFFFFFFFF, 2)  # ZPixmap
            if not image or self.errors:
                return None
            try:
                header = image.contents
                if header.bits_per_pixel != 32 or header.byte_order != 0:  # 32-bit, LSBFirst
                    return None
                w, h, stride = header.width, header.height, header.bytes_per_line
                raw = ctypes.string_at(header.data, stride * h)
            finally:
                x.XDestroyImage(image)
            rgb = bytearray(w * h * 3)
            for row in range(h):
                line = raw[row * stride:row * stride + w * 4]
                out = memoryview(rgb)[row * w * 3:(row + 1) * w * 3]
                out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
            return Image(w, h, bytes(rgb))
        finally:
            x.XCloseDisplay(dpy)


_xlib = None


def xlib():
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


def _display_in_use(number):
    """Whether an X server has display `number`, or may be about to: its
    socket, its lock file, or an abstract socket (which a server in another
    mount namespace leaves without a file here)."""
    if (os.path.exists(f"/tmp/.X11-unix/X{number}")
            or os.path.exists(f"/tmp/.X{number}-lock")):
        return True
    try:
        with open("/proc/net/unix", encoding="ascii", errors="replace") as sockets:
            return any(line.rstrip().endswith(f"@/tmp/.X11-unix/X{number}") for line in sockets)
    except OSError:
        return False


def unserved_display():
    """A display that no X server serves, looked for just before the caller
    uses it. The numbers are drawn from high up, away from the low ones that
    Xvfb -displayfd hands out to the tests running beside this one."""
    rng = random.SystemRandom()
    for _ in range(1000):
        number = rng.randrange(1000, 30000)
        if not _display_in_use(number):
            return f":{number}"
    raise HarnessError("found no display number that nothing serves")


class XServer:
    """An Xvfb of its own, on the first free display number, key repeat off;
    `without`: X extensions it leaves out ("GLX")."""

    def __init__(self, size="1024x768x24", timeout=20, without=()):
        for tool in ("Xvfb", "xset", "xdotool", "convert"):
            if shutil.which(tool) is None:
                raise HarnessError(f"{tool} is not installed (./build.sh install-test-tools)")
        self.log = tempfile.TemporaryFile(prefix="bax-xvfb-")
        read, write = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0", size,
                 "-nolisten", "tcp", "-noreset",
                 *(a for extension in without for a in ("-extension", extension))],
                pass_fds=(write,), stdin=subprocess.DEVNULL, stdout=self.log,
                stderr=subprocess.STDOUT)
        finally:
            os.close(write)
        try:
            number = b""
            end = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                left = end - time.monotonic()
                if left <= 0 or not select.select([read], [], [], left)[0]:
                    raise HarnessError(f"Xvfb gave no display number within {timeout} s"
                                       f"{self._log_text()}")
                chunk = os.read(read, 64)
                if not chunk:
                    raise HarnessError(f"Xvfb ended before it was ready{self._log_text()}")
                number += chunk
            self.display = ":" + number.decode().strip()
            self.keys_used = set()
            self.env = dict(os.environ, DISPLAY=self.display)
            # A key held down by a slow machine must not repeat and turn a dial twice.
            wait_until(self._repeat_is_off, 10, "xset r off to take")
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read)

    def release_keys(self):
        """Lets go of every key a test pressed, as far as the server knows."""
        if self.keys_used:
            _run(["xdotool", "keyup", *sorted(self.keys_used)], env=self.env)

    def repeat_keys(self, delay_ms=250, per_second=30):
        """Has the server repeat a held key, as a player's X server does
        (every XServer starts with repeat off)."""
        _run(["xset", "r", "on"], env=self.env)
        _run(["xset", "r", "rate", str(delay_ms), str(per_second)], env=self.env)

    def _repeat_is_off(self):
        _run(["xset", "r", "off"], env=self.env)
        query = _run(["xset", "q"], env=self.env).stdout.decode()
        return "auto repeat:  off" in query

    def _log_text(self):
        self.log.seek(0)
        text = self.log.read().decode(errors="replace").strip()
        return f": {text}" if text else ""

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=10)
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# --- What a run of bax did -------------------------------------------------------

def _stopped(pid):
    """Whether every thread of process `pid` has stopped (or it has ended)."""
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii", errors="replace") as f:
                state = f.read().rsplit(")", 1)[-1].split()[0]
            if state not in ("T", "t", "Z", "X"):
                return False
    except (FileNotFoundError, ProcessLookupError, IndexError):
        pass
    return True


# A hold this long is one that bax takes for the machine held up: its pace
# starts afresh after it rather than catching up (pc98/clock.cpp).
PAUSE = 0.3


@contextlib.contextmanager
def held_still(process, what="the process", at_least=0.0):
    """`process` (a Popen) stopped (SIGSTOP) for the block, and at least
    `at_least` seconds, and let go on after it (SIGCONT): what bax's window
    shows stays there for as long as the test takes to look, where a busy
    machine would let a moment of the game pass before the test saw it, and
    a typing tool types nothing meanwhile. To the process it is as if the
    machine had not run it for a while; a sleep of its own that ended
    meanwhile ends when it goes on."""
    process.send_signal(signal.SIGSTOP)
    stopped = time.monotonic()
    try:
        wait_until(lambda: _stopped(process.pid), 10, f"{what} to stop")
        yield
        time.sleep(max(0.0, stopped + at_least - time.monotonic()))
    finally:
        if process.poll() is None:
            process.send_signal(signal.SIGCONT)


class _Traced:
    """What a run of bax (X11 or Wayland) shares: its trace, read as it
    grows, and bax held still while the test looks. A subclass sets
    process, trace_file and _trace/_trace_read, and gives _check_running
    and _picture (the screen as the window shows it now, or None)."""

    def _held_screen(self, timeout=10):
        """The window's picture while bax is held still: the same twice
        running, as the window system may still be showing the frame before."""
        previous = [None]

        def look():
            image = self._picture()
            steady = image is not None and image == previous[0]
            previous[0] = image
            return image if steady else None
        return wait_until(look, timeout, "a steady picture of the held window", interval=0.005)

    def trace(self):
        """Every line of bax's trace so far, as (kind, moment): "key", "frame",
        "sound", "tone", "hold" (see host/core/trace.h), each moment on the
        clock of time.monotonic(): bax's own moments, however late a busy
        machine lets a test look."""
        if self.trace_file is None:
            raise HarnessError("this run has no trace of the harness's")
        try:
            with open(self.trace_file, "rb") as f:
                f.seek(self._trace_read)
                chunk = f.read()
        except FileNotFoundError:
            return self._trace
        # Only whole lines: bax may be writing the next one.
        whole = chunk.rfind(b"\n") + 1
        for line in chunk[:whole].decode("ascii").splitlines():
            kind, nanoseconds = line.split()[:2]
            self._trace.append((kind, int(nanoseconds) / 1e9))
        self._trace_read += whole
        return self._trace

    def trace_times(self, kind, since=0):
        """The moments of the trace's lines of `kind` from line `since` on."""
        return [moment for k, moment in self.trace()[since:] if k == kind]

    def key_times(self):
        """When bax took each key from the window system so far."""
        return self.trace_times("key")

    def wait_for_trace(self, kind, since=0, timeout=60):
        """Waits for a line of `kind` in the trace from line `since` on, as
        long as bax runs; returns the first one's (line number, moment)."""
        def found():
            lines = self.trace()
            for number in range(since, len(lines)):
                if lines[number][0] == kind:
                    return number, lines[number][1]
            self._check_running(f"its trace said {kind}")
            return None
        return wait_until(found, timeout, f"bax's trace to say {kind}", interval=0.005)

    # Holding bax still while the test looks.

    def held_still(self, at_least=0.0):
        """bax stopped for the block, and let go on after it (held_still)."""
        return held_still(self.process, "bax", at_least)

    def frames(self, since=None, timeout=60, paused=False):
        """The frames bax presents after trace line `since` (default: from
        now on), as the player saw them: at each new frame line bax is held
        still and the window's picture yielded; bax goes on when the caller
        asks for the next. Frames that come faster than the test looks are
        passed over, but bax cannot run ahead of the test by more than it
        does between two looks. Ends by the caller's leaving the loop; fails
        when bax ends or no frame comes in time. `paused`: each hold lasts
        PAUSE at least, which bax takes for the machine held up, so that what
        follows a frame comes as it would have without the hold (a shorter
        one is caught up on, and the game's next step comes early)."""
        seen = len(self.trace()) if since is None else since + 1
        while True:
            number, _ = self.wait_for_trace("frame", seen, timeout)
            with self.held_still(PAUSE if paused else 0.0):
                seen = len(self.trace())
                yield self._held_screen()

    def frame_after(self, line, timeout=60):
        """The picture of the first frame bax presents after trace line
        `line`, as it is held still (see frames), and then lets bax go on."""
        with contextlib.closing(self.frames(since=line, timeout=timeout)) as frames:
            return next(frames)


# --- bax ----------------------------------------------------------------------

class Bax(_Traced):
    """One run of bax on `xserver`.

    sound: "disk" records to a file of its own (see samples()); any other
    string is given to SDL as its audio driver; None leaves SDL's choice.
    env: more variables, overriding the harness's (a value of None removes one).
    Every run keeps its trace (BAX_TRACE, in a file of its own, unless env
    names another): what bax did and when, which the tests wait on (trace()).
    program: the bax to run (default: binary()), or a command (a list) that
    runs it, the arguments after it.
    drive: put before the paths of files handed to bax, where it sees this
    machine's files under a drive of its own (Wine's Z:).
    """

    def __init__(self, xserver, args=(), fast=False, sound="disk", env=None, scale=1,
                 program=None, drive=""):
        self.xserver = xserver
        self.dir = tempfile.mkdtemp(prefix="bax-e2e-")
        self.sound_file = os.path.join(self.dir, "sound.raw")
        run_env = english({k: v for k, v in xserver.env.items()
                           if not k.startswith(("BAX_", "SDL_")) and k != "WAYLAND_DISPLAY"})
        # A settings file of the player's own must not reach the tests.
        run_env.update(SDL_VIDEODRIVER="x11", BAX_SCALE=str(scale),
                       XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        if fast:
            run_env["BAX_FAST"] = "1"
        if sound == "disk":
            run_env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=drive + self.sound_file)
        elif sound is not None:
            run_env["SDL_AUDIODRIVER"] = sound
        self.trace_file = os.path.join(self.dir, "trace")
        run_env["BAX_TRACE"] = drive + self.trace_file
        for key, value in (env or {}).items():
            if value is None:
                run_env.pop(key, None)
            else:
                run_env[key] = value
        if run_env.get("BAX_TRACE") != drive + self.trace_file:
            self.trace_file = run_env.get("BAX_TRACE")
        self._trace, self._trace_read = [], 0
        self.env = run_env
        # A key left down by an earlier run on this server would make the
        # new window drop its first press.
        xserver.release_keys()
        self._out = open(os.path.join(self.dir, "stdout"), "wb")
        self._err = open(os.path.join(self.dir, "stderr"), "wb")
        self.started = time.monotonic()
        command = [program] if isinstance(program, str) else list(program or [binary()])
        self.process = subprocess.Popen([*command, *args], env=run_env,
                                        stdin=subprocess.DEVNULL,
                                        stdout=self._out, stderr=self._err)
        self._window = None
        self.shots = 0

    # The window.

    def window(self, timeout=60):
        """The id of bax's mapped window named BAX (found once, then kept)."""
        if self._window is None:
            def find():
                self._check_running("its window opened")
                # --all: this process's window named BAX, and not (xdotool's
                # default) any window that is either, such as the window of
                # the run before, which the server may not have taken down yet.
                done = _run(["xdotool", "search", "--all", "--onlyvisible", "--pid",
                             str(self.process.pid), "--name", "^BAX$"],
                            env=self.xserver.env, check=False)
                ids = done.stdout.split()
                return int(ids[0]) if done.returncode == 0 and ids else None
            self._window = wait_until(find, timeout, "bax's window", interval=0.05)
        return self._window

    def screenshot(self, timeout=10):
        """The window's pixels now, as an Image, read straight from the X
        server (see grab): a few milliseconds, where a screenshot tool that
        starts a process of its own takes a tenth of a second, and much more
        on a busy machine."""
        def take():
            self._check_running("a screenshot of its window")
            return self.grab()
        image = wait_until(take, timeout, "a screenshot of the window", interval=0.01)
        self.shots += 1
        if _keep():
            image.save(os.path.join(self.dir, f"screen-{self.shots:03d}.ppm"))
        return image

    def grab(self):
        """The window's pixels now, read straight from the X server; None
        when the window is not there to be read, and then it is looked up
        again at the next grab (a renderer may make the window anew)."""
        image = xlib().grab(self.xserver.display, self.window())
        if image is None:
            self._window = None
        return image

    def _picture(self):
        return self.grab()

    def wait_for_screen(self, condition, timeout, what):
        """The first screenshot that satisfies condition(image) and is seen
        twice running: a new window can show what was there before it drew."""
        previous = [None]

        def look():
            self._check_running(what)
            image = self.screenshot()
            steady = image == previous[0]
            previous[0] = image
            return image if steady and condition(image) else None
        try:
            return wait_until(look, timeout, what, interval=0)
        except HarnessError as error:
            if previous[0] is not None:
                raise HarnessError(f"{error}; the last screen read {read_dials(previous[0])}"
                                   f"{self._stderr_note()}") from None
            raise

    def wait_for_dials(self, digits, timeout=60):
        digits = list(digits)
        return self.wait_for_screen(lambda image: read_dials(image) == digits, timeout,
                                    f"the dials to read {digits}")

    def wait_for_title(self, timeout=60):
        """The first frame of the title (see title_step), seen with bax held
        still at it: the title lasts two seconds, less than a busy machine
        may take to look."""
        with contextlib.closing(self.frames(since=-1, timeout=timeout)) as frames:
            for image in frames:
                if title_step(image) is not None:
                    return image

    def wait_for_play(self, timeout=60):
        """The first screen of the dial loop: every dial cell reads a digit."""
        return self.wait_for_screen(lambda image: None not in read_dials(image), timeout,
                                    "the dials")

    def key(self, *names, delay=None):
        """Presses and releases keys in order (xdotool key names: Up, Down,
        Left, Right), `delay` ms apart (xdotool's default: 12). Keys that
        find the window gone because the run has just ended are no error."""
        spacing = [] if delay is None else ["--delay", str(delay)]
        self.xserver.keys_used.update(names)
        # Only a hung xdotool is stopped: a long run of keys on a busy machine
        # takes many times what its delays add up to.
        limit = 30 + len(names) * max(0.1, 10 * (12 if delay is None else delay) / 1000)
        done = _run(["xdotool", "key", "--window", str(self.window()), *spacing, *names],
                    timeout=limit, env=self.xserver.env, check=False)
        if done.returncode != 0:
            # The server may be left holding a key down, which the next
            # window would take as held: let go of them all.
            self.xserver.release_keys()
            try:
                self.process.wait(timeout=2)
            except subprocess.TimeoutExpired:
                raise HarnessError(f"xdotool key {' '.join(names)} failed: "
                                   f"{done.stderr.decode(errors='replace').strip()}") from None

    def key_down(self, name):
        """Presses a key and holds it (xdotool key names)."""
        self.xserver.keys_used.add(name)
        _run(["xdotool", "keydown", "--window", str(self.window()), name], env=self.xserver.env)

    def key_up(self, name):
        _run(["xdotool", "keyup", "--window", str(self.window()), name], env=self.xserver.env)

    def play(self, steps, timeout=60):
        """Keys one at a time, each (key, dials): after each key, waits for
        the dials to read `dials`, unless that is None."""
        for key, dials in steps:
            self.key(key)
            if dials:
                self.wait_for_dials(dials, timeout)

    def expose(self):
        """Hides the window and shows it again, as a window passing over it
        would: bax draws it anew at its next look."""
        window = str(self.window())
        for action in ("windowunmap", "windowmap"):
            _run(["xdotool", action, "--sync", window], env=self.xserver.env)

    def request_close(self):
        """Asks the window to close, as a window manager does for the player."""
        xlib().request_close(self.xserver.display, self.window())

    def xprop(self, name, format=None):
        """A property of the window as xprop prints it, every value in full;
        `format` as xprop's -f takes it ("32c": every value as a number)."""
        command = ["xprop", "-id", str(self.window()), "-len", "10000000"]
        if format:
            command += ["-notype", "-f", name, format]
        return _run([*command, name], env=self.xserver.env).stdout.decode(errors="replace")

    def send_signal(self, number):
        self.process.send_signal(number)

    # The process.

    def running(self):
        return self.process.poll() is None

    def _check_running(self, what):
        if not self.running():
            raise HarnessError(f"bax ended with status {self.process.returncode} before "
                               f"{what}{self._stderr_note()}")

    def wait_exit(self, timeout=30):
        """The exit status; fails (and ends bax) when it is still running then."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise HarnessError(f"bax was still running {timeout:g} s later"
                               f"{self._stderr_note()}") from None

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=10)

    def stderr(self):
        self._err.flush()
        with open(os.path.join(self.dir, "stderr"), "rb") as f:
            text = f.read().decode(errors="replace")
        # SDL's disk driver announces itself; that is SDL's, not bax's.
        return "\n".join(line for line in text.splitlines()
                         if "SDL disk i/o audio driver" not in line
                         and not line.startswith("CRITICAL:  Writing to file"))

    def _stderr_note(self):
        text = self.stderr().strip()
        return f"; bax said: {text}" if text else ""

    def samples(self):
        """Every sample bax handed to the disk driver so far."""
        if not os.path.exists(self.sound_file):
            return array.array("h")
        return read_samples(self.sound_file)

    def wait_for_samples(self, count, timeout=60):
        """Waits until bax has handed the disk driver `count` samples, as
        long as it runs."""
        def enough():
            self._check_running(f"it played {count} samples")
            size = os.path.getsize(self.sound_file) if os.path.exists(self.sound_file) else 0
            return size // 2 >= count
        wait_until(enough, timeout, f"{count} samples of sound")

    def close(self):
        self.kill()
        self._out.close()
        self._err.close()
        if not _keep():
            shutil.rmtree(self.dir, ignore_errors=True)
        else:
            print(f"bax's files kept in {self.dir}", file=sys.stderr)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


# --- Wayland --------------------------------------------------------------------

# How long a typist's wtype waits before its first key: time enough for
# its keyboard to come to the seat and for the test to hold it still.
TYPIST_PAUSE_MS = 3000

class Sway:
    """A headless sway of its own, with one output of `size` device pixels at
    `scale`. sway will not run as root: when the tests are root (as on CI),
    the compositor, bax and the tools run as the user nobody, with a fresh
    XDG_RUNTIME_DIR of mode 700 that it owns and copies of what it runs."""

    USER = "nobody"

    def __init__(self, size=(1600, 1000), scale=1, timeout=20):
        for tool in ("sway", "swaymsg", "wtype", "grim"):
            if shutil.which(tool) is None:
                raise HarnessError(f"{tool} is not installed (./build.sh install-test-tools)")
        self.size, self.scale = size, scale
        self.dir = tempfile.mkdtemp(prefix="bax-sway-")
        self.processes = []
        self.process = None
        try:
            self._prepare()
            config = os.path.join(self.dir, "config")
            with open(config, "w") as f:
                # No borders or title bars: the window is all the output. No
                # key repeats: a key held down by a slow machine (a press
                # taken long before its release) must not turn a dial twice.
                f.write(f"output HEADLESS-1 resolution {size[0]}x{size[1]} scale {scale}\n"
                        "default_border none\ndefault_floating_border none\n"
                        "input type:keyboard repeat_rate 0\n")
            os.chmod(config, 0o644)
            self.log = open(os.path.join(self.dir, "sway.log"), "wb")
            env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                       WLR_RENDERER="pixman")
            del env["WAYLAND_DISPLAY"]
            self.process = self._popen(["sway", "-c", config], env=env, stdout=self.log,
                                       stderr=subprocess.STDOUT)

            def ready():
                if self.process.poll() is not None:
                    raise HarnessError(f"sway ended with status {self.process.returncode}: "
                                       f"{self._log_text()}")
                sockets = sorted(glob.glob(os.path.join(self.runtime, "wayland-*[0-9]")))
                ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
                return (sockets, ipc) if sockets and ipc else None
            sockets, ipc = wait_until(ready, timeout, "sway's sockets")
            self.env["WAYLAND_DISPLAY"] = os.path.basename(sockets[0])
            self.env["SWAYSOCK"] = ipc[0]
        except BaseException:
            self.close()
            raise

    def _prepare(self):
        # Everything the user runs or reads lies in the folder, open to it.
        os.chmod(self.dir, 0o755)
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.as_user = os.geteuid() == 0
        if self.as_user:
            user = pwd.getpwnam(self.USER)
            self.uid, self.gid = user.pw_uid, user.pw_gid
            os.chown(self.runtime, self.uid, self.gid)
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home, 0o755)
        if self.as_user:
            os.chown(self.home, self.uid, self.gid)
        self.env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": self.home,
                    "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": "", "LANG": "C.UTF-8"}

    def _popen(self, command, env, **kwargs):
        if self.as_user:
            command = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}", "--clear-groups",
                       "--", *command]
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def popen(self, command, env=None, **kwargs):
        """Starts `command` as the compositor's user, in its session, with
        its environment and `env` over it."""
        return self._popen(command, dict(self.env, **(env or {})), **kwargs)

    def run(self, command, timeout=20):
        process = self.popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            out, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise HarnessError(f"{command[0]} did not finish within {timeout:g} s") from None
        if process.returncode != 0:
            raise HarnessError(f"{' '.join(command)} failed ({process.returncode}): "
                               f"{err.decode(errors='replace').strip()}")
        return out

    def copy_in(self, path):
        """A copy of the file at `path` that the compositor's user may run."""
        copy = os.path.join(self.dir, os.path.basename(path))
        shutil.copy(path, copy)
        os.chmod(copy, 0o755)
        return copy

    def screenshot(self):
        """The whole output, in device pixels, as grim takes it."""
        return parse_ppm(self.run(["grim", "-t", "ppm", "-"]))

    def keys(self, steps):
        """Types a whole sequence with one wtype process, started now: each
        step a key name ("Down", "alt+Return"), "sleep MS", or "down KEY" and
        "up KEY" to hold a key between them. Each wtype brings a keyboard of
        its own, which reaches bax only once bax has taken it and its keymap:
        one process for a whole sequence, whose first key waits for that (a
        keyboard already there when bax starts is taken as it starts)."""
        command = ["wtype"]
        for step in steps:
            if step.startswith("sleep "):
                command += ["-s", step.split()[1]]
            elif step.startswith(("down ", "up ")):
                command += ["-P" if step.startswith("down ") else "-p", step.split()[1]]
            else:
                # "alt+Return": the modifiers held around the key.
                *held, key = step.split("+")
                command += [*(a for m in held for a in ("-M", m)), "-k", key,
                            *(a for m in held for a in ("-m", m))]
        process = self.popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return process

    def keyboards(self):
        """How many keyboards the compositor's seat has."""
        inputs = json.loads(self.run(["swaymsg", "-t", "get_inputs"]))
        return sum(1 for device in inputs if device.get("type") == "keyboard")

    def typist(self, steps, timeout=30):
        """keys(steps), its keyboard in the seat before this returns and its
        typing held still (see Typist) until the test lets it go: a
        keyboard already there when bax starts, and no key before the test
        is ready for it."""
        before = self.keyboards()
        # A pause to be held still in, once the keyboard has come.
        started = time.monotonic()
        process = self.keys([f"sleep {TYPIST_PAUSE_MS}", *steps])
        wait_until(lambda: process.poll() is not None or self.keyboards() > before, timeout,
                   "wtype's keyboard in the seat", interval=0.05)
        typist = Typist(self, process)
        typist.hold()
        # Held after its pause, its first key may have gone before the test was ready.
        if time.monotonic() - started >= TYPIST_PAUSE_MS / 1000:
            typist.finish()
            raise HarnessError(f"wtype's keyboard took over {TYPIST_PAUSE_MS} ms to come to the seat, "
                               "so its typing could not be held before its first key")
        return typist

    def finish(self, process, timeout=30):
        """Waits for a tool started by popen to end; what it said, or why it failed."""
        try:
            _, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            return f"{process.args[-1]} still ran {timeout:g} s later"
        said = err.decode(errors="replace").strip() if err else ""
        return said if process.returncode == 0 else f"status {process.returncode}: {said}"

    def close_window(self):
        """Closes the focused window, as the player would with sway's key."""
        self.run(["swaymsg", "kill"])

    def _log_text(self):
        try:
            with open(os.path.join(self.dir, "sway.log"), "rb") as f:
                return f.read().decode(errors="replace")[-2000:]
        except OSError:
            return ""

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                # One held still takes the request once it goes on.
                process.send_signal(signal.SIGCONT)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=10)
            for stream in (process.stdout, process.stderr):
                if stream:
                    stream.close()
        if getattr(self, "log", None):
            self.log.close()
        if not _keep():
            shutil.rmtree(self.dir, ignore_errors=True)
        else:
            print(f"sway's files kept in {self.dir}", file=sys.stderr)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Typist:
    """A wtype run that the test holds still and lets go on (SIGSTOP and
    SIGCONT): its keys come only while it goes. A pause of its own that
    ended while it was held ends as it goes on."""

    def __init__(self, sway, process):
        self.sway, self.process = sway, process
        self._held = None

    def hold(self):
        if self._held is None:
            self._held = contextlib.ExitStack()
            self._held.enter_context(held_still(self.process, "wtype"))

    def go(self):
        if self._held is not None:
            self._held.close()
            self._held = None

    @contextlib.contextmanager
    def held(self):
        """Held still for the block, then going on again."""
        self.hold()
        try:
            yield
        finally:
            self.go()

    def finish(self, timeout=30):
        """Lets it go and waits for it to end (see Sway.finish)."""
        self.go()
        return self.sway.finish(self.process, timeout)


class WaylandBax(_Traced):
    """One run of bax in `sway`, natively on Wayland (SDL_VIDEODRIVER=wayland),
    the sound to SDL's dummy driver, its trace kept as Bax's. env: more
    variables."""

    def __init__(self, sway, args=(), env=None):
        self.sway = sway
        self.program = sway.copy_in(binary())
        run = len(sway.processes)
        self.stderr_path = os.path.join(sway.dir, f"bax-{run}.stderr")
        self._err = open(self.stderr_path, "wb")
        # Made here for the compositor's user to write.
        self.trace_file = os.path.join(sway.dir, f"bax-{run}.trace")
        open(self.trace_file, "wb").close()
        os.chmod(self.trace_file, 0o666)
        self._trace, self._trace_read = [], 0
        run_env = {"SDL_VIDEODRIVER": "wayland", "SDL_AUDIODRIVER": "dummy", "BAX_TRACE": self.trace_file}
        # An instrumented build names its leak suppressions by a path the
        # compositor's user may not reach: it gets a copy, with those of
        # SDL's Wayland backend (lsan-wayland.supp, beside them) added.
        suppressions = os.environ.get("BAX_E2E_LSAN_SUPPRESSIONS")
        if suppressions:
            copy = os.path.join(sway.dir, "lsan.supp")
            with open(copy, "w") as out:
                for name in (suppressions,
                             os.path.join(os.path.dirname(suppressions), "lsan-wayland.supp")):
                    with open(name) as f:
                        out.write(f.read())
            os.chmod(copy, 0o644)
            run_env["LSAN_OPTIONS"] = f"suppressions={copy}:print_suppressions=0"
        run_env.update(env or {})
        self.process = sway.popen([self.program, *args], env=run_env,
                                  stdout=subprocess.DEVNULL, stderr=self._err)

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        self._err.flush()
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def screen(self):
        """The screen as the window shows it, at scale 1, or None while the
        output does not hold a whole-scale, sharp screen where bax puts it."""
        image = self.sway.screenshot()
        x, y, scale = placement(image.width, image.height)
        return unscaled(image, x, y, scale) if scale >= 1 else None

    def _check_running(self, what):
        if not self.running():
            raise HarnessError(f"bax ended with status {self.process.returncode} before "
                               f"{what}: {self.stderr().strip()}")

    def wait_for_screen(self, condition, timeout, what):
        last = [None]

        def look():
            self._check_running(what)
            screen = last[0] = self.screen()
            return screen if screen is not None and condition(screen) else None
        try:
            return wait_until(look, timeout, what, interval=0.05)
        except HarnessError as error:
            if last[0] is not None:
                raise HarnessError(f"{error}; the last screen read {read_dials(last[0])}") from None
            raise

    def _picture(self):
        return self.screen()

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)
            raise HarnessError(f"bax was still running {timeout:g} s later: "
                               f"{self.stderr().strip()}") from None

    def close(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=10)
        self._err.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
