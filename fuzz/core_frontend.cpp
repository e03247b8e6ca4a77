// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/core_frontend.h"

#include <libretro.h>

namespace fuzz {
namespace {

// Environment gives the core a pointer into these strings, so setting a key again or calling
// StartCore can leave an earlier pointer stale.
std::map<std::string, std::string> values;
bool changed = false;
std::uint16_t buttons = 0;
// Null until the core registers its callback; Key drops events until then.
retro_keyboard_event_t keyboard = nullptr;

void Log(retro_log_level, const char*, ...) {}

bool Environment(unsigned command, void* data) {
    switch (command) {
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: return true;
        case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = true; return true;
        case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return true;
        case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
            keyboard = static_cast<const retro_keyboard_callback*>(data)->callback;
            return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* variable = static_cast<retro_variable*>(data);
            const auto found = values.find(variable->key);
            if (found == values.end()) return false;
            variable->value = found->second.c_str();
            return true;
        }
        // Asking clears the flag, so several SetOption calls between two queries are reported as
        // one change.
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = changed;
            changed = false;
            return true;
        case RETRO_ENVIRONMENT_SET_VARIABLES: return true;
        // The core's messages and log go nowhere.
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = Log;
            return true;
        case RETRO_ENVIRONMENT_SET_MESSAGE: return true;
        default: return false;
    }
}

void Video(const void*, unsigned, unsigned, size_t) {}
// Claims every frame as consumed, so the core never sees a short write.
size_t Audio(const std::int16_t*, size_t frames) { return frames; }
void Sample(std::int16_t, std::int16_t) {}
void Poll() {}
// With buttons at 0x0010, the mask query returns 16, id 4 returns 1 and id 5 returns 0.
std::int16_t State(unsigned port, unsigned device, unsigned, unsigned id) {
    if (port != 0 || device != RETRO_DEVICE_JOYPAD) return 0;
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<std::int16_t>(buttons);
    return static_cast<std::int16_t>((buttons >> id) & 1u);
}

}  // namespace

// The options are stored first because the core may ask for them as soon as it has the environment
// callback, and every callback is set before retro_init.
void StartCore(const std::map<std::string, std::string>& options) {
    values = options;
    retro_set_environment(Environment);
    retro_set_video_refresh(Video);
    retro_set_audio_sample(Sample);
    retro_set_audio_sample_batch(Audio);
    retro_set_input_poll(Poll);
    retro_set_input_state(State);
    retro_init();
    retro_load_game(nullptr);
}

void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) retro_run();
}

// Replaces the whole mask, which stays held over later frames until the next call; 0 lets go of
// everything.
void Hold(std::uint16_t held) { buttons = held; }

void Key(bool down, unsigned keycode) {
    if (keyboard != nullptr) keyboard(down, keycode, 0, 0);
}

// Raises the flag even when the value is the same as before.
void SetOption(const std::string& key, const std::string& value) {
    values[key] = value;
    changed = true;
}

}  // namespace fuzz
