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
# Needs retroarch (installed without its recommends, as libgamemode0 aborts
# it without a D-Bus session; dbus-run-session gives it one where there is
# one to give) and imagemagick.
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
session=()
command -v dbus-run-session >/dev/null && session=(dbus-run-session --)

# A home of its own: RetroArch writes its playlists and the like there.
mkdir -p "$work/home" "$work/info"
cp "$info" "$work/info/"
cat >"$work/retroarch.cfg" <<CONFIG
video_driver = "null"
audio_driver = "null"
input_driver = "null"
input_joypad_driver = "null"
menu_driver = "rgui"
video_threaded = "false"
gamemode_enable = "false"
config_save_on_exit = "false"
libretro_info_path = "$work/info"
core_options_path = "$work/options.cfg"
global_core_options = "true"
CONFIG
cat >"$work/options.cfg" <<OPTIONS
bax_combination = "fixed"
bax_digit_1 = "1"
bax_digit_2 = "2"
bax_digit_3 = "3"
bax_digit_4 = "4"
OPTIONS

for shot in "50 title" "200 lock"; do
    read -r frames picture <<<"$shot"
    out="$work/$picture.png"
    status=0
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" timeout 120 "${session[@]}" \
        retroarch --config "$work/retroarch.cfg" -L "$core" --max-frames="$frames" --max-frames-ss \
        --max-frames-ss-path="$out" >"$work/$picture.log" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "retroarch ended with status $status: $(tail -n 20 "$work/$picture.log")"
    [ -f "$out" ] || fail "retroarch took no screenshot at frame $frames: $(tail -n 20 "$work/$picture.log")"
    differ=$(compare -metric AE "$source/docs/$picture.png" "$out" null: 2>&1) ||
        fail "RetroArch's frame $frames differs from docs/$picture.png in $differ dots"
    echo "ok: frame $frames in RetroArch is docs/$picture.png"
done

[ -n "$seeds" ] || exit 0
# The states, loaded by RetroArch itself at the start.
"$seeds" "$work/made" >/dev/null
if [ -z "$settings" ]; then
    settings="$work/folders.cfg"
    cat >"$settings" <<CONFIG
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$(dirname "$(realpath "$info")")"
core_info_cache_enable = "false"
CONFIG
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
cat >"$work/options.cfg" <<OPTIONS
bax_combination = "fixed"
bax_digit_1 = "1"
bax_digit_2 = "2"
bax_digit_3 = "3"
bax_digit_4 = "4"
bax_hold = "1"
bax_speak = "1"
OPTIONS
for shot in "held opened" "end opened"; do
    read -r state picture <<<"$shot"
    rm -f "$work/states/"*
    cp "$work/made/$state" "$work/states/bax.state.auto"
    out="$work/$state.png"
    status=0
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" timeout 120 "${session[@]}" \
        retroarch --config "$work/retroarch.cfg" --appendconfig "$settings" -L "$core" --max-frames=120 --max-frames-ss \
        --max-frames-ss-path="$out" --verbose >"$work/$state.log" 2>&1 || status=$?
    [ "$status" = 0 ] || fail "retroarch ended with status $status: $(tail -n 20 "$work/$state.log")"
    grep -q "Auto-loading save state.*succeeded" "$work/$state.log" ||
        fail "RetroArch did not load the state of $state: $(grep -i state "$work/$state.log")"
    ! grep -q "does not support save states" "$work/$state.log" || fail "RetroArch turned save states off"
    ! grep -q "SHUTDOWN" "$work/$state.log" || fail "the end of the run ended the content"
    [ -f "$out" ] || fail "retroarch took no screenshot after the state of $state"
    differ=$(compare -metric AE "$source/docs/$picture.png" "$out" null: 2>&1) ||
        fail "RetroArch's frame after the state of $state differs from docs/$picture.png in $differ dots"
    grep -q "espeak-ng-espeak" "$work/$state.log" || fail "what speaking needs was not told"
    echo "ok: the state of $state in RetroArch is docs/$picture.png"
done
