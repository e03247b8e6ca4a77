# SPDX-License-Identifier: GPL-2.0-or-later
# What the install tests share: failing with a reason, an X server of their
# own, and one game played from a desktop entry as a player starts it.
#
# Needs xvfb, xdotool, imagemagick and desktop-file-utils
# (./build.sh install-test-tools).

work=$(mktemp -d "${TMPDIR:-/tmp}/bax-install-XXXXXX")
xvfb_pid=
cleanups=()

finish() {
    local status=$?
    for command in "${cleanups[@]}"; do eval "$command" || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ "${BAX_INSTALL_KEEP:-}" = 1 ]; then
        echo "files kept in $work"
    else
        rm -rf "$work"
    fi
    exit "$status"
}
trap finish EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

ok() {
    echo "ok: $*"
}

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (./build.sh install-test-tools)"
    done
}

# The multiarch folder of this machine's libraries: x86_64-linux-gnu and the like.
multiarch() {
    dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch
}

# Checks the libretro core and its .info file as installed: a shared object
# of 0644 that shows only the retro_ entry points, an .info file saying
# what RetroArch lists, and the core played by RetroArch to the README's
# pictures (but from the instrumented build of $build).
check_core() {
    local core=$1 info=$2 source=$3
    need readelf nm
    [ -f "$core" ] || fail "no core $core"
    [ "$(stat -c %a "$core")" = 644 ] || fail "$core has the mode $(stat -c %a "$core"), not 644"
    readelf -h "$core" | grep -q 'Type: *DYN' || fail "$core is no shared object"
    local others
    others=$(nm -D --defined-only "$core" | awk '{print $3}' | grep -v '^retro_' || true)
    [ -z "$others" ] || fail "$core shows more than its entry points: $others"
    nm -D --defined-only "$core" | grep -qw retro_run || fail "$core has no retro_run"
    [ -f "$info" ] || fail "no $info"
    for line in 'supports_no_game = "true"' 'license = "GPL-2.0-or-later"' 'savestate = "true"'; do
        grep -qxF "$line" "$info" || fail "$info lacks the line $line"
    done
    # RetroArch is no instrumented program, which an instrumented core needs.
    if grep -qE '^BAX_(SANITIZE|FUZZ):BOOL=ON$' "$build/CMakeCache.txt"; then
        ok "the core $core and its info file (RetroArch cannot load the instrumented build's)"
        return
    fi
    # The installed core, its .info in its own folder, and its states on.
    bash "$source/tests/libretro/retroarch_test.sh" "$core" "$info" "$source" "$build/unserialize_seeds" \
        >"$work/retroarch.log" 2>&1 ||
        fail "RetroArch with $core: $(cat "$work/retroarch.log")"
    ok "the core $core, its info file, and RetroArch playing it"
}

# Starts Xvfb on a free display and points DISPLAY at it.
start_x() {
    need Xvfb xdotool
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display within 10 s"
    export DISPLAY=":$(head -n 1 "$work/display")"
}

# The value of `key` in the [Desktop Entry] group of a desktop entry.
desktop_value() {
    sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$2" | head -n 1
}

# The translated manual pages under a man folder, one a line: one for each
# language of the catalogue (BAX_LANGUAGES, which the build's tests set).
translated_pages() {
    local code
    [ -n "${BAX_LANGUAGES:-}" ] || fail "BAX_LANGUAGES names no language"
    for code in $BAX_LANGUAGES; do echo "$1/$code/man6/bax.6.gz"; done
}

# Checks a desktop entry as desktop-file-validate does, and that it starts
# `program` and shows the icon bax in the Game and LogicGame categories.
check_desktop_entry() {
    local entry=$1 program=$2
    need desktop-file-validate
    local said
    said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
    [ -z "$said" ] || fail "desktop-file-validate: $said"
    [ "$(desktop_value Exec "$entry")" = "$program" ] ||
        fail "the desktop entry starts '$(desktop_value Exec "$entry")', not $program"
    [ "$(desktop_value Icon "$entry")" = bax ] || fail "the desktop entry's icon is not bax"
    [ "$(desktop_value Categories "$entry")" = "Game;LogicGame;" ] ||
        fail "the desktop entry's categories are '$(desktop_value Categories "$entry")'"
    # In Japanese too, from the catalogue.
    [ "$(desktop_value 'Name\[ja\]' "$entry")" = BAX ] || fail "the desktop entry has no Name[ja]"
    [ "$(desktop_value 'Comment\[ja\]' "$entry")" = "NEC PC-9801 のままに、四つのダイヤルの錠前を開ける" ] ||
        fail "the desktop entry's Comment[ja] is '$(desktop_value 'Comment\[ja\]' "$entry")'"
    ok "desktop entry $entry"
}

# Checks the icon files under a hicolor folder: every size, square, with
# rounded (transparent) corners and the lock opaque in the middle.
check_icons() {
    local hicolor=$1
    need identify
    for size in 32 64 128 256; do
        local icon="$hicolor/${size}x${size}/apps/bax.png"
        [ -f "$icon" ] || fail "no icon $icon"
        local seen
        seen=$(identify -format '%m %w %h %[channels]' "$icon" 2>&1)
        [ "$seen" = "PNG $size $size srgba" ] || fail "$icon is '$seen', not a ${size}x${size} PNG with alpha"
        local middle=$((size / 2))
        [ "$(convert "$icon" -format '%[fx:p{0,0}.a]' info:)" = 0 ] || fail "$icon has no rounded corner"
        [ "$(convert "$icon" -format "%[fx:p{$middle,$middle}.a]" info:)" = 1 ] ||
            fail "$icon is not opaque in the middle"
        # Drawn, not blank: the lock's light and shade are both in it.
        local spread
        spread=$(convert "$icon" -alpha off -colorspace gray -format '%[fx:maxima-minima > 0.5]' info:)
        [ "$spread" = 1 ] || fail "$icon shows no picture"
    done
    ok "icons 32, 64, 128 and 256 under $hicolor"
}

# Plays `bax 1234` through a desktop entry's Exec line, as a launcher would:
# its window must appear, two presses of F12 must save the lock with its
# dials (2 3 4 5) dot for dot as `expected` shows it, one file each, and the
# seven keys Down Right Down Right Down Right Down must open the lock and end
# the run with status 0. `root` is put before the Exec line's path, for a
# package unpacked into a folder.
play_from_entry() {
    local entry=$1 expected=$2 root=${3:-}
    need compare
    local program
    program="$root$(desktop_value Exec "$entry")"
    local run="$work/run-$RANDOM"
    mkdir -p "$run/pictures"
    # No settings of the player's own: a settings file of an empty folder, and no BAX_ variables.
    env -u WAYLAND_DISPLAY -u BAX_SCALE -u BAX_FULLSCREEN -u BAX_SHOW_CLICK -u BAX_SHOW_SELECTED \
        -u BAX_HOLD -u BAX_VOLUME SDL_VIDEODRIVER=x11 XDG_CONFIG_HOME="$run/config" \
        SDL_AUDIODRIVER=dummy BAX_FAST=1 XDG_PICTURES_DIR="$run/pictures" \
        "$program" 1234 >"$run/stdout" 2>"$run/stderr" &
    local pid=$!
    cleanups+=("kill $pid 2>/dev/null")

    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" --name '^BAX$' 2>/dev/null | head -n 1) ||
        true
    [ -n "$window" ] || fail "no window of $program appeared: $(cat "$run/stderr")"
    ok "the window of $program appeared"

    xdotool key --window "$window" F12 F12
    # Each line comes once its file is written and closed.
    for _ in $(seq 100); do
        [ "$(grep -c 'screenshot saved' "$run/stderr")" -ge 2 ] && break
        sleep 0.1
    done
    for shot in bax-0001.png bax-0002.png; do
        [ -f "$run/pictures/$shot" ] || fail "F12 saved no $shot: $(cat "$run/stderr")"
        compare -metric AE "$expected" "$run/pictures/$shot" null: 2>"$run/compare" ||
            fail "$shot differs from $expected in $(cat "$run/compare") dots"
    done
    ok "F12 twice: bax-0001.png and bax-0002.png, each the lock as $expected shows it"

    xdotool key --window "$window" Down Right Down Right Down Right Down
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the lock did not open: $program still runs 20 s later"
    local status=0
    wait "$pid" || status=$?
    [ "$status" = 0 ] || fail "$program ended with status $status: $(cat "$run/stderr")"
    local said expected_said
    said=$(cat "$run/stderr")
    expected_said="bax: screenshot saved as $run/pictures/bax-0001.png
bax: screenshot saved as $run/pictures/bax-0002.png"
    [ "$said" = "$expected_said" ] || fail "bax said: $said"
    ok "the seven keys opened the lock; status 0"
}
