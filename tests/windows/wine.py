# SPDX-License-Identifier: GPL-2.0-or-later
"""Wine for the Windows tests: a prefix (Wine's Windows installation) of the
tests' own, made fresh, and programs run in it.

    wine.py fresh PREFIX              makes PREFIX anew
    wine.py run PREFIX PROGRAM ARG... runs a Windows program in it; its status
    wine.py end PREFIX                stops the prefix's Wine server

Standard library only; Debian's wine64 package.
"""

import glob
import os
import shutil
import subprocess
import sys
import time

# Debian's wine64 puts its launcher here, not on the PATH.
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"

# Wine's own noise off; no Mono or Gecko to install into a fresh prefix, and
# no menu entries written into the desktop of the machine's user. Wine's ALSA
# driver is left out too: the machine has no sound card, and a Windows
# without a sound device finds none at all.
OVERRIDES = "mscoree,mshtml,winemenubuilder.exe,winealsa.drv="

# The Wine user's folders that Wine links to the Linux user's home: here they
# are folders of the prefix's own, so that nothing a test saves lands there.
USER_FOLDERS = ("Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Templates")


class WineError(AssertionError):
    pass


def environment(prefix, base=None):
    """The variables a program in `prefix` runs with, on top of `base`."""
    env = dict(os.environ if base is None else base)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES=OVERRIDES)
    return env


def user_folder(prefix, name=""):
    """A folder of the Wine user's, as Linux sees it: drive_c/users/<user>/<name>."""
    users = [path for path in glob.glob(os.path.join(prefix, "drive_c", "users", "*"))
             if os.path.basename(path) != "Public"]
    if len(users) != 1:
        raise WineError(f"{prefix} has no single Wine user: {users}")
    return os.path.join(users[0], name) if name else users[0]


def fresh(prefix, timeout=300):
    """Makes `prefix` anew: wineboot's first run, then the user's own folders."""
    end(prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    env = environment(prefix)
    env.pop("DISPLAY", None)  # nothing of it is to be shown
    done = subprocess.run([WINE, "wineboot", "--init"], env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=timeout)
    subprocess.run([WINESERVER, "--wait"], env=env, timeout=timeout)
    if done.returncode != 0 or not os.path.isdir(os.path.join(prefix, "drive_c", "windows")):
        raise WineError(f"wineboot failed ({done.returncode}): "
                        f"{done.stderr.decode(errors='replace').strip()}")
    for name in USER_FOLDERS:
        path = user_folder(prefix, name)
        if os.path.islink(path):
            os.unlink(path)
        os.makedirs(path, exist_ok=True)


def end(prefix):
    """Stops the Wine server of `prefix` (and with it what still runs there)."""
    if os.path.isdir(prefix):
        subprocess.run([WINESERVER, "--kill"], env=environment(prefix), timeout=60,
                       stdin=subprocess.DEVNULL, capture_output=True)


def main(argv):
    if len(argv) >= 2 and argv[0] == "fresh":
        started = time.monotonic()
        fresh(argv[1])
        print(f"a fresh Wine prefix in {argv[1]} ({time.monotonic() - started:.1f} s)")
        return 0
    if len(argv) >= 3 and argv[0] == "run":
        env = environment(argv[1])
        env.pop("DISPLAY", None)
        return subprocess.run([WINE, *argv[2:]], env=env, stdin=subprocess.DEVNULL).returncode
    if len(argv) == 2 and argv[0] == "end":
        end(argv[1])
        return 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
