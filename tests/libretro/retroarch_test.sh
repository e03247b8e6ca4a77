#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's RetroArch plays the core, headless (its null video, audio and
# input drivers), for a given number of frames, and its screenshot of the
# last one must be the README's picture of that moment: the title at frame
# 50, its brackets three steps in, and at frame 200 the lock set to 1234
# by the core's options, its dials at 2 3 4 5.
#
#   retroarch_test.sh CORE INFO SOURCE_DIR
#
# Needs retroarch (installed without its recommends, as libgamemode0 aborts
# it without a D-Bus session; dbus-run-session gives it one where there is
# one to give) and imagemagick.
set -euo pipefail
core=$1
info=$2
source=$3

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
