#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's RetroArch plays the core headless (null drivers, so that it runs
# as fast as it can rather than at 60 frames a second) with run-ahead of one
# frame, which saves and loads a state around every frame: from the start of
# a run, and from the states the frame benchmark leaves after long runs
# (bench/libretro_frame.cpp --states), each loaded as RetroArch auto-loads a
# state. Prints the frames a second each kept; judges nothing (a frontend
# needs 60).
#
#   retroarch_runahead.sh CORE BENCH [FRAMES]
#
# CORE is the build's bax_libretro.so, with bax_libretro.info and
# bax_retroarch.cfg beside it; BENCH the build's bax_libretro_bench.
set -euo pipefail
core=$(realpath "$1")
bench=$2
frames=${3:-18000}
folder=$(dirname "$core")
[ -f "$folder/bax_retroarch.cfg" ] || { echo "no bax_retroarch.cfg beside $core" >&2; exit 1; }
command -v retroarch >/dev/null || { echo "retroarch is not installed (./build.sh install-test-tools)" >&2; exit 1; }
source "$(dirname "$0")/../tests/libretro/headless_retroarch.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/bax-runahead-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/states" "$work/made"
# The build folder RetroArch's cores and info folders (bax_retroarch.cfg), so
# that it finds the .info, without which it turns save states off.
headless_retroarch_config "$work/retroarch.cfg" "$work"
cat >>"$work/retroarch.cfg" <<CONFIG
savestate_directory = "$work/states"
savestate_auto_load = "true"
savestate_auto_save = "false"
run_ahead_enabled = "true"
run_ahead_frames = "1"
run_ahead_secondary_instance = "false"
CONFIG

"$bench" --states "$work/made" "$core" >/dev/null

play() {
    local what=$1 state=$2 count=$3 start end
    rm -f "$work/states/"*
    [ -z "$state" ] || cp "$state" "$work/states/bax.state.auto"
    start=$(date +%s.%N)
    play_retroarch "$work" "$work/log" --config "$work/retroarch.cfg" --appendconfig "$folder/bax_retroarch.cfg" \
        -L "$core" --max-frames="$count" --verbose
    end=$(date +%s.%N)
    if [ -n "$state" ] && ! grep -q "Auto-loading save state.*succeeded" "$work/log"; then
        echo "$what: RetroArch did not load the state"
        return
    fi
    grep -q "does not support save states" "$work/log" && echo "$what: RetroArch turned save states off"
    awk -v what="$what" -v n="$count" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-48s %6d frames in %6.2f s = %7.0f frames/s\n", what, n, e - s, n / (e - s) }'
}

play "run-ahead from the start of a run" "" "$frames"
play "run-ahead after 10 minutes, a tap a second" "$work/made/session.state" "$frames"
play "run-ahead after 10 minutes of a direction every frame" "$work/made/direction.state" "$frames"
play "run-ahead after an hour, a tap a second" "$work/made/hour.state" "$frames"
