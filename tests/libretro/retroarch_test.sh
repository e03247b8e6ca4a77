#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's RetroArch plays the core, headless (its null video, audio and
# input drivers), for a given number of frames, and its screenshot of the
# last one must be the README's picture of that moment: the title at frame
# 50, its brackets three steps in, and at frame 200 the lock set to 1234
# by the core's options, its dials at 2 3 4 5. Then the core's states, as
# RetroArch auto-loads them, with the build folder as its cores and info
# folders (the way the README gives): the opened lock held, and the end of
# the run, which keeps the opened lock on the screen rather than ending
# the content, each its picture; with save states on throughout, as RetroArch
# finds the .info beside the core, and what speaking needs told in its log.
#
#   retroarch_test.sh CORE INFO SOURCE_DIR [SEEDS [SETTINGS]]
#
# SEEDS is the build's unserialize_seeds, which makes the core's states
# (without it, no state is tried); SETTINGS the build's bax_retroarch.cfg,
# which RetroArch appends to its own (without it, the folders of CORE and
# INFO are RetroArch's cores and info folders, as for an installed core).
# Needs retroarch (headless_retroarch.sh) and imagemagick.
set -euo pipefail
core=$(realpath "$1")
info=$2
source=$3
seeds=${4:-}
settings=${5:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/bax-retroarch-XXXXXX")
trap 'if [ "${BAX_RETROARCH_KEEP:-}" = 1 ]; then echo "files kept in $work"; else rm -rf "$work"; fi' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in retroarch compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (./build.sh install-test-tools)"
done
source "$(dirname "$0")/headless_retroarch.sh"

mkdir -p "$work/info"
cp "$info" "$work/info/"
headless_retroarch_config "$work/retroarch.cfg" "$work"
cat >>"$work/retroarch.cfg" <<CONFIG
libretro_info_path = "$work/info"
core_options_path = "$work/options.cfg"
global_core_options = "true"
CONFIG
# The core's options, which RetroArch writes back as it ends: the
# combination 1234, and the lines given.
options() {
    printf 'bax_combination = "fixed"\n' >"$work/options.cfg"
    for digit in 1 2 3 4; do printf 'bax_digit_%s = "%s"\n' "$digit" "$digit"; done >>"$work/options.cfg"
    printf '%s\n' "$@" >>"$work/options.cfg"
}
options

# RetroArch's screenshot after NAME's run, which must be docs/PICTURE.png;
# the arguments after them are RetroArch's. Its log is $work/NAME.log.
shot() {
    local name=$1 picture=$2 status=0 differ
    shift 2
    play_retroarch "$work" "$work/$name.log" --config "$work/retroarch.cfg" "$@" --max-frames-ss \
        --max-frames-ss-path="$work/$name.png" --verbose || status=$?
    [ "$status" = 0 ] || fail "retroarch ended with status $status: $(tail -n 20 "$work/$name.log")"
    [ -f "$work/$name.png" ] || fail "retroarch took no screenshot of $name: $(tail -n 20 "$work/$name.log")"
    differ=$(compare -metric AE "$source/docs/$picture.png" "$work/$name.png" null: 2>&1) ||
        fail "RetroArch's frame of $name differs from docs/$picture.png in $differ dots"
}

for frames in 50 200; do
    picture=$([ "$frames" = 50 ] && echo title || echo lock)
    shot "$picture" "$picture" -L "$core" --max-frames="$frames"
    echo "ok: frame $frames in RetroArch is docs/$picture.png"
done

[ -n "$seeds" ] || exit 0
# The states, loaded by RetroArch itself at the start.
"$seeds" "$work/made" >/dev/null
if [ -z "$settings" ]; then
    settings="$work/folders.cfg"
    printf 'libretro_directory = "%s"\nlibretro_info_path = "%s"\n' "$(dirname "$core")" \
        "$(dirname "$(realpath "$info")")" >"$settings"
fi
mkdir -p "$work/states"
cat >>"$work/retroarch.cfg" <<CONFIG
savestate_directory = "$work/states"
savestate_auto_load = "true"
savestate_auto_save = "false"
CONFIG
# The options as the states were saved with, the dials spoken among them,
# and the core's log in RetroArch's.
cat >>"$work/retroarch.cfg" <<CONFIG
libretro_log_level = "1"
CONFIG
options 'bax_hold = "1"' 'bax_speak = "1"'
for state in held end; do
    rm -f "$work/states/"*
    cp "$work/made/$state" "$work/states/bax.state.auto"
    shot "$state" opened --appendconfig "$settings" -L "$core" --max-frames=120
    grep -q "Auto-loading save state.*succeeded" "$work/$state.log" ||
        fail "RetroArch did not load the state of $state: $(grep -i state "$work/$state.log")"
    ! grep -q "does not support save states" "$work/$state.log" || fail "RetroArch turned save states off"
    ! grep -q "SHUTDOWN" "$work/$state.log" || fail "the end of the run ended the content"
    grep -q "espeak-ng-espeak" "$work/$state.log" || fail "what speaking needs was not told"
    echo "ok: the state of $state in RetroArch is docs/opened.png"
done
