// SPDX-License-Identifier: GPL-2.0-or-later
// Makes the seeds of the save states' fuzz target: the core's own states
// from each place a run stands at, made by this build (a state carries the
// hash of the code that plays it, so that seeds from another build would be
// refused at their first bytes).
//
//   unserialize_seeds FOLDER
#include "fuzz/core_frontend.h"

#include <libretro.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string folder;
int written = 0;

void Save(const char* name) {
    std::vector<std::uint8_t> state(retro_serialize_size());
    if (!retro_serialize(state.data(), state.size())) {
        std::fprintf(stderr, "unserialize_seeds: no state at %s\n", name);
        return;
    }
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(state.data()), static_cast<std::streamsize>(state.size()));
    if (!file.flush()) {
        std::fprintf(stderr, "unserialize_seeds: cannot write %s/%s\n", folder.c_str(), name);
        return;
    }
    ++written;
}

void Tap(unsigned button, int down = 2, int up = 4) {
    fuzz::Hold(static_cast<std::uint16_t>(1u << button));
    fuzz::RunFrames(down);
    fuzz::Hold(0);
    fuzz::RunFrames(up);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: unserialize_seeds FOLDER\n", stderr);
        return 2;
    }
    folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    // A lock at random: its title, its dial loop, a turn's click.
    fuzz::StartCore();
    fuzz::RunFrames(50);
    Save("title");
    fuzz::RunFrames(150);
    Tap(RETRO_DEVICE_ID_JOYPAD_UP);
    Tap(RETRO_DEVICE_ID_JOYPAD_RIGHT);
    Save("dial-loop");
    // With the assists' marks, a turn's click still sounding.
    fuzz::SetOption("bax_show_click", "1");
    fuzz::SetOption("bax_show_selected", "1");
    fuzz::RunFrames(2);
    Tap(RETRO_DEVICE_ID_JOYPAD_UP, 1, 0);
    Save("turn");
    // The lock set to 1234, held and spoken (the screen the machine's own):
    // the opening, the hold, the end.
    for (const auto& [key, value] : {std::pair{"bax_combination", "fixed"},
                                     {"bax_digit_1", "1"},
                                     {"bax_digit_2", "2"},
                                     {"bax_digit_3", "3"},
                                     {"bax_digit_4", "4"},
                                     {"bax_hold", "1"},
                                     {"bax_show_click", "0"},
                                     {"bax_show_selected", "0"},
                                     {"bax_speak", "1"}})
        fuzz::SetOption(key, value);
    fuzz::RunFrames(1);
    retro_reset();
    fuzz::RunFrames(130);
    for (unsigned button :
         {RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_DOWN,
          RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_RIGHT,
          RETRO_DEVICE_ID_JOYPAD_DOWN})
        Tap(button);
    fuzz::RunFrames(20);
    Save("opening");
    fuzz::RunFrames(200);
    Save("held");
    Tap(RETRO_DEVICE_ID_JOYPAD_A, 2, 100);
    Save("end");
    // A record as full as a state holds: the title with the keyboard's
    // most a frame, and the options changed.
    retro_reset();
    for (int frame = 0; frame < 60; ++frame) {
        for (int i = 0; i < 16; ++i) {
            fuzz::Key(true, RETROK_a + static_cast<unsigned>(frame % 26));
            fuzz::Key(false, RETROK_a + static_cast<unsigned>(frame % 26));
        }
        if (frame % 10 == 0) fuzz::SetOption("bax_volume", std::to_string(frame));
        fuzz::RunFrames(1);
    }
    Save("full-record");
    retro_unload_game();
    retro_deinit();
    std::printf("%d states in %s\n", written, folder.c_str());
    return written == 7 ? 0 : 1;
}
