# SPDX-License-Identifier: GPL-2.0-or-later
# Debian's RetroArch run headless, with null video, audio and input drivers
# (so that it runs as fast as it can), for the core's RetroArch test and
# its run-ahead benchmark, which source this file.
#
# RetroArch is installed without its recommends, as libgamemode0 aborts it
# without a D-Bus session; dbus-run-session gives it one where there is one
# to give.

retroarch_session=()
command -v dbus-run-session >/dev/null && retroarch_session=(dbus-run-session --)

# Writes RetroArch's settings for such a run into FILE, with a home of its
# own in FOLDER (RetroArch writes its playlists and the like there).
headless_retroarch_config() {
    local file=$1 folder=$2
    mkdir -p "$folder/home"
    cat >"$file" <<CONFIG
video_driver = "null"
audio_driver = "null"
input_driver = "null"
input_joypad_driver = "null"
menu_driver = "rgui"
video_threaded = "false"
gamemode_enable = "false"
config_save_on_exit = "false"
core_info_cache_enable = "false"
CONFIG
}

# Runs RetroArch with the home in FOLDER and its output in LOG, with the
# arguments after them; its status.
play_retroarch() {
    local folder=$1 log=$2
    shift 2
    HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" timeout 600 "${retroarch_session[@]}" \
        retroarch "$@" >"$log" 2>&1
}
