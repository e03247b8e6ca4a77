#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""bax beside the floor (bench/floor.cpp, the least an SDL2 program with the
same window and sound device can do), both measured from outside in an X
server of their own:

  start-up     from starting the program to its window being mapped
               (median of --starts runs, the two programs taking turns)
  memory       peak resident set (VmHWM) at the end of a session
  CPU          while the player thinks: 10 s in the dial loop, no key, the
               floor and bax (and bax with a controller, below) side by side
               over the same 10 s, so that whatever else loads the machine
               falls on all of them alike
  key->screen  an XTEST key turning dial 1 up, its cell read with XGetImage
               until it changes: median and maximum over 30 turns
  key->sound   from an XTEST key to the buffer that starts its click being
               handed to the sound device (BAX_TRACE's record): median and
               maximum over the turns that click (bax clicks only when the
               turned dial falls in step; the floor sounds on every key)

and bax once more with a game controller plugged in (an SDL virtual
controller, plugged in by bench/virtual_controller.cpp preloaded into it):
the CPU while the player thinks, key->screen, and controller->screen, the
controller's d-pad up pressed instead of the key and timed the same way.

Usage:  bench/run.py [--build DIR] [--starts N] [--markdown]

DIR is a build directory holding bax, bench/bax_floor, bench/bax_probe and
bench/libbax_virtual_controller.so (default: build, as ./build.sh makes it).
Needs xvfb, xdotool and x11-xserver-utils, like the end-to-end tests, whose
harness it borrows.
"""

import argparse
import contextlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402

DIAL_1 = (264, 224, 16, 16)
BAR = (240, 128, 160, 4)   # a strip of the lock's bar
TURNS = 30
INTERVAL_MS = 150      # between keys: longer than a click, so clicks never queue
THINK_SECONDS = 10
# After the 30 turns of dial 1, the other dials swept twice round for more clicks.
MORE_KEYS = (["Right"] + ["Up"] * 20) * 3


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class Program:
    """One program under test, started on an X server and timed to its map."""

    def __init__(self, name, command, xserver, probe, trace=None, extra_env=None):
        title = {"bax": "BAX", "floor": "BAX floor"}[name]
        self.name, self.xserver, self.probe = name, xserver, probe
        self.extra_env = extra_env or {}
        env = {k: v for k, v in xserver.env.items() if not k.startswith(("BAX_", "SDL_"))}
        env.update(SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.devnull,
                   BAX_SCALE="1")
        if trace:
            env["BAX_TRACE"] = trace
        env.update(extra_env or {})
        watcher = subprocess.Popen([probe, "map", title], env=xserver.env, stdout=subprocess.PIPE,
                                   text=True)
        try:
            if watcher.stdout.readline().strip() != "ready":
                raise harness.HarnessError("the probe could not watch the screen")
            started = now_ns()
            self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            line = self._read_line(watcher, 20)
            _, mapped, window = line.split()
            self.startup_ms = (int(mapped) - started) / 1e6
            self.window = int(window)
        finally:
            watcher.kill()
            watcher.wait()

    @staticmethod
    def _read_line(process, timeout):
        end = time.monotonic() + timeout
        import select
        while time.monotonic() < end:
            if select.select([process.stdout], [], [], 0.1)[0]:
                return process.stdout.readline()
        raise harness.HarnessError("no window was mapped")

    def cpu_seconds(self):
        """CPU time of all the program's threads, to the nanosecond (the
        scheduler's own count; /proc/PID/stat's is in whole ticks)."""
        total = 0
        base = f"/proc/{self.process.pid}/task"
        for task in os.listdir(base):
            try:
                with open(f"{base}/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except FileNotFoundError:
                pass  # a thread that has just ended
        return total / 1e9

    def peak_rss_mb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return float("nan")

    def region_colours(self, region):
        done = subprocess.run([self.probe, "grab", str(self.window), *map(str, region)],
                              env=self.xserver.env, capture_output=True, text=True, timeout=10)
        return set(done.stdout.split())

    def keys(self, keys, region=DIAL_1):
        """Sends keys INTERVAL_MS apart; returns [(sent_ns, latency_ns or None)]."""
        env = dict(self.xserver.env)
        if "BAX_BENCH_PAD" in self.extra_env:
            env["BAX_BENCH_PAD"] = self.extra_env["BAX_BENCH_PAD"]
        done = subprocess.run([self.probe, "keys", str(self.window), *map(str, region),
                               str(INTERVAL_MS), *keys], env=env,
                              capture_output=True, text=True,
                              timeout=60 + len(keys) * (INTERVAL_MS / 1000 + 2))
        if done.returncode != 0:
            raise harness.HarnessError(f"the probe failed: {done.stderr.strip()}")
        result = []
        for line in done.stdout.splitlines():
            parts = line.split()
            latency = None
            if len(parts) > 2:
                latency = None if parts[2] == "timeout" else int(parts[2])
            result.append((int(parts[1]), latency))
        return result

    def close(self, timeout=10):
        if self.process.poll() is None:
            try:
                harness.xlib().request_close(self.xserver.display, self.window)
                self.process.wait(timeout=timeout)
            except (harness.HarnessError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        return self.process.returncode


def sound_latencies(trace_path, sent):
    """key->sound for every sound that started after a key, in ns."""
    with open(trace_path) as f:
        sounds = [int(line.split()[1]) for line in f if line.startswith("sound ")]
    keys = sorted(t for t, _ in sent)
    latencies = []
    for sound in sounds:
        before = [k for k in keys if k <= sound]
        if before and sound - before[-1] < INTERVAL_MS * 1e6:
            latencies.append(sound - before[-1])
    return latencies


def milliseconds(turns):
    """The latencies of the turns that reached the screen, in ms, and how many did not."""
    return ([latency / 1e6 for _, latency in turns if latency is not None],
            sum(1 for _, latency in turns if latency is None))


def controller_env(controller, pad=None):
    """What plugs the benchmark's controller into bax: the preload library,
    and the FIFO `pad` to press its buttons through, if any."""
    # Xvfb gives no window the focus, and SDL drops a controller's events
    # while none of its windows has it.
    env = dict(LD_PRELOAD=controller, SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS="1")
    if pad:
        env["BAX_BENCH_PAD"] = pad
    return env


def think(programs, probe):
    """The CPU while the player thinks, in % of one core, of each of
    `programs` ({label: (name, command, settle, extra_env)}), all running at
    once, each in an X server of its own, measured over the same seconds."""
    with contextlib.ExitStack() as stack:
        running = {}
        for label, (name, command, _, extra) in programs.items():
            x = stack.enter_context(harness.XServer(size="1280x1024x24"))
            running[label] = Program(name, command, x, probe, extra_env=extra)
            stack.callback(running[label].close)
        for label, program in running.items():
            programs[label][2](program)
        before = {label: program.cpu_seconds() for label, program in running.items()}
        time.sleep(THINK_SECONDS)
        cpu = {label: (program.cpu_seconds() - before[label]) / THINK_SECONDS * 100
               for label, program in running.items()}
        for label, program in running.items():
            if program.process.poll() is not None:
                raise harness.HarnessError(f"{label} ended while the player thought")
        return cpu


def milliseconds(turns):
    """The latencies of the turns that reached the screen, in ms, and how many did not."""
    return ([latency / 1e6 for _, latency in turns if latency is not None],
            sum(1 for _, latency in turns if latency is None))


def session(name, command, probe, settle, controller=None):
    """The latencies and the memory, for one program in a fresh X server; with
    `controller` (the preload library's path), bax with a game controller
    plugged in: key->screen and controller->screen."""
    with harness.XServer(size="1280x1024x24") as x, \
            tempfile.TemporaryDirectory(prefix=f"bax-bench-{name}-") as tmp:
        trace = os.path.join(tmp, "trace")
        extra = None
        if controller:
            pad = os.path.join(tmp, "pad")
            os.mkfifo(pad)
            extra = controller_env(controller, pad)
        program = Program(name, command, x, probe, trace=trace, extra_env=extra)
        try:
            settle(program)
            turns = program.keys(["+Up"] * TURNS)
            if controller:
                presses = program.keys(["+pad:dpup"] * TURNS)
                more = []
            else:
                presses = []
                more = program.keys(MORE_KEYS)
            if program.process.poll() is not None:
                raise harness.HarnessError(f"{name} ended during the session "
                                           "(a random lock opened by chance?)")
            rss = program.peak_rss_mb()
        finally:
            status = program.close()
        screen, missed = milliseconds(turns)
        pad_screen, pad_missed = milliseconds(presses)
        if controller and not pad_screen:
            raise harness.HarnessError("no press of the controller reached the screen "
                                       "(was it plugged in?)")
        sound = [ns / 1e6 for ns in sound_latencies(trace, turns + more)]
        return dict(screen=screen, missed=missed, pad=pad_screen, pad_missed=pad_missed,
                    sound=sound, rss=rss, status=status)


def settle_floor(program):
    time.sleep(1)


def settle_bax(program):
    # The title takes about 2 s; then the lock's bar lights a strip of rows
    # that the title leaves black. A second and a half later the keyboard
    # counts as left alone.
    harness.wait_until(lambda: "ffffff" in program.region_colours(BAR), 20, "the lock")
    time.sleep(1.5)


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}"


def spread(values):
    if not values:
        return "none"
    return f"{statistics.median(values):.1f} / {max(values):.1f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--starts", type=int, default=10)
    parser.add_argument("--markdown", action="store_true", help="also print the README's table")
    options = parser.parse_args()
    build = os.path.abspath(options.build)
    bax = os.path.join(build, "bax")
    floor = os.path.join(build, "bench", "bax_floor")
    probe = os.path.join(build, "bench", "bax_probe")
    controller = os.path.join(build, "bench", "libbax_virtual_controller.so")
    for path in (bax, floor, probe):
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build first (cmake --build {options.build})")
    if not os.access(controller, os.R_OK):
        sys.exit(f"{controller} is missing: build first (cmake --build {options.build})")
    commands = {"floor": [floor], "bax": [bax]}

    print(f"machine: {machine()}")
    starts = {"floor": [], "bax": []}
    peaks = {"floor": [], "bax": []}
    with harness.XServer(size="1280x1024x24") as x:
        for _ in range(options.starts):
            for name in ("floor", "bax"):
                program = Program(name, commands[name], x, probe)
                starts[name].append(program.startup_ms)
                program.close()

    def twice(what, label, *args, **kwargs):
        for attempt in range(2):
            try:
                return what(*args, **kwargs)
            except harness.HarnessError as error:
                if attempt == 1:
                    raise
                print(f"{label}: {error}; once more", file=sys.stderr)

    cpu = twice(think, "thinking", {
        "floor": ("floor", commands["floor"], settle_floor, None),
        "bax": ("bax", commands["bax"], settle_bax, None),
        "bax with a controller": ("bax", commands["bax"], settle_bax, controller_env(controller)),
    }, probe)
    results = {}
    runs = (("floor", "floor", settle_floor, None), ("bax", "bax", settle_bax, None),
            ("bax with a controller", "bax", settle_bax, controller))
    for label, name, settle, pad in runs:
        results[label] = twice(session, label, name, commands[name], probe, settle, controller=pad)
        results[label]["cpu"] = cpu[label]

    f, b, p = results["floor"], results["bax"], results["bax with a controller"]
    fs, bs = statistics.median(starts["floor"]), statistics.median(starts["bax"])
    rows = [
        ("CPU while the player thinks (10 s)", f"{f['cpu']:.2f} %", f"{b['cpu']:.2f} %",
         "under 1 % of one core"),
        ("CPU while the player thinks, a controller plugged in (10 s)", f"{f['cpu']:.2f} %",
         f"{p['cpu']:.2f} % ({p['cpu'] - f['cpu']:+.2f})", "within 0.5 % of a core of the floor"),
        (f"key to screen, median / max ({TURNS} turns)", spread(f["screen"]), spread(b["screen"]),
         "median within 17 ms"),
        (f"key to screen, a controller plugged in ({TURNS} turns)", spread(f["screen"]),
         spread(p["screen"]), "as without one"),
        (f"controller to screen, median / max ({TURNS} turns)", "",
         spread(p["pad"]) + (f" ({statistics.median(p['pad']) - statistics.median(p['screen']):+.1f})"
                             if p["pad"] and p["screen"] else ""),
         "median within 17 ms of key to screen"),
        ("key to sound, median / max (turns that click)", spread(f["sound"]) + f" ({len(f['sound'])})",
         spread(b["sound"]) + f" ({len(b['sound'])})", "under 12 ms"),
        (f"start-up to a mapped window (median of {options.starts})", f"{fs:.1f} ms",
         f"{bs:.1f} ms ({bs - fs:+.1f})", "within 40 ms of the floor"),
        ("peak resident memory", f"{f['rss']:.1f} MB", f"{b['rss']:.1f} MB "
         f"({b['rss'] - f['rss']:+.1f})", "within 16 MB of the floor"),
    ]
    width = max(len(r[0]) for r in rows)
    print(f"\n{'':{width}}  {'floor':>22}  {'bax':>22}  target")
    for what, a, c, target in rows:
        print(f"{what:{width}}  {a:>22}  {c:>22}  {target}")
    for name, r in results.items():
        if r["missed"]:
            print(f"{name}: {r['missed']} turns never reached the screen within 2 s")
        if r["pad_missed"]:
            print(f"{name}: {r['pad_missed']} presses of the controller never reached the screen "
                  "within 2 s")
        if r["status"] != 0:
            print(f"{name}: ended with status {r['status']}")
    if options.markdown:
        print("\n| Measure | Floor | bax | Target |\n|---|---|---|---|")
        for what, a, c, target in rows:
            print(f"| {what} | {a} | {c} | {target} |")


if __name__ == "__main__":
    main()
