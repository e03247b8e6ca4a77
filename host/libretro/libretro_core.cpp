// SPDX-License-Identifier: GPL-2.0-or-later
// bax as a libretro core: the entry points a frontend (RetroArch and its
// kin) calls, all on its own thread. Every call back into the frontend is
// made from here, from retro_run or another entry point, never from the
// game's fiber: the run (LibretroHost) only leaves its picture, its sound
// and its report for retro_run to hand over.
#include "host/core/settings.h"
#include "host/core/texts.h"
#include "host/libretro/core_options.h"
#include "host/libretro/libretro_host.h"
#include "host/system/system.h"
#include "pc98/screen.h"

#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using bax::LibretroHost;

retro_environment_t environment = nullptr;
retro_video_refresh_t showFrame = nullptr;
retro_audio_sample_batch_t playSound = nullptr;
retro_input_poll_t pollInput = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logLine = nullptr;

bool canDupe = false;   // the frontend takes "the same picture again"
bool bitmasks = false;  // and the joypad's buttons in one call
unsigned messages = 0;  // its version of the message interface

std::unique_ptr<LibretroHost> run;
bax::OptionValues options;            // as the frontend's menu has them
std::string frontendLanguage = "en";  // as RETRO_ENVIRONMENT_GET_LANGUAGE tells it
bool shutdownAsked = false;
bool pictureOwed = false;  // the picture must go whole with the next frame

// The frontend's keyboard, which may call in between frames.
std::mutex keysLock;
std::vector<bax::RetroKeyEvent> keysWaiting;

std::vector<std::int16_t> stereo(2 * bax::kSamplesPerFrame);

bool Ask(unsigned command, void* data) { return environment != nullptr && environment(command, data); }

void Log(retro_log_level level, const std::string& line) {
    if (logLine != nullptr) {
        logLine(level, "%s\n", line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// A line for the player on the frontend's screen, and in its log.
void Tell(const std::string& line, retro_log_level level, unsigned milliseconds) {
    Log(level, line);
    if (messages >= 1) {
        retro_message_ext message{};
        message.msg = line.c_str();
        message.duration = milliseconds;
        message.priority = 3;
        message.level = level;
        message.target = RETRO_MESSAGE_TARGET_OSD;
        message.type = RETRO_MESSAGE_TYPE_NOTIFICATION;
        message.progress = -1;
        Ask(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message);
    } else {
        retro_message message{line.c_str(), milliseconds * 60 / 1000};
        Ask(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
    }
}

const char* FrontendValue(const char* key) {
    retro_variable variable{key, nullptr};
    return Ask(RETRO_ENVIRONMENT_GET_VARIABLE, &variable) ? variable.value : nullptr;
}

// Which options the frontend was last told to show, for its menu (none
// yet: it shows every option it was just given).
std::vector<bool> shownTold;

// The options in the newest form the frontend takes: one of version 2,
// else 1, else the legacy variables, which every frontend knows.
void OfferOptions() {
    shownTold.clear();
    unsigned version = 0;
    if (!Ask(RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION, &version)) version = 0;
    if (version >= 2 && Ask(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2,
                            const_cast<retro_core_options_v2*>(&bax::OptionDefinitions())))
        return;
    if (version >= 1 && Ask(RETRO_ENVIRONMENT_SET_CORE_OPTIONS,
                            const_cast<retro_core_option_definition*>(bax::OptionDefinitionsV1())))
        return;
    Ask(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(bax::OptionVariables()));
}

// Tells the frontend which options to show as the values it holds now
// have it; whether that changed what it was told before.
bool TellShown() {
    std::vector<bool> shown;
    for (const retro_core_option_display& option : bax::OptionsShown(FrontendValue)) {
        Ask(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY, const_cast<retro_core_option_display*>(&option));
        shown.push_back(option.visible);
    }
    return std::exchange(shownTold, shown) != shown;
}

// The frontend calls this while its menu is open and retro_run is not,
// so that the digits come and go as the combination is switched there.
bool RETRO_CALLCONV UpdateShown() { return TellShown(); }

// The options as they stand, and the language they choose made the host's.
bax::OptionValues AskOptions() {
    TellShown();
    bax::OptionValues values = bax::ReadOptions(FrontendValue);
    bax::UseLanguageOf(values, frontendLanguage);
    return values;
}

void LogWarnings() {
    for (const std::string& warning : run->TakeWarnings()) Log(RETRO_LOG_WARN, warning);
}

// A fresh run from this start, the one before it let out first.
void StartRun(const bax::RunStart& start) {
    run.reset();
    run = std::make_unique<LibretroHost>(start);
    LogWarnings();
    shutdownAsked = false;
    pictureOwed = true;
    std::lock_guard<std::mutex> hold(keysLock);
    keysWaiting.clear();
}

void StartNewRun() {
    // The lock is seeded from the time of day the run starts at, as on the desktop.
    StartRun({bax::sys::LocalTimeOfDay(), options.commandLine, options.settings});
}

std::uint16_t JoypadButtons() {
    if (bitmasks)
        return static_cast<std::uint16_t>(inputState(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
    std::uint16_t buttons = 0;
    for (unsigned id = 0; id < 16; ++id)
        if (inputState(0, RETRO_DEVICE_JOYPAD, 0, id) != 0) buttons |= static_cast<std::uint16_t>(1u << id);
    return buttons;
}

// The frame's input: what changed since the run last heard.
bax::FrameInput TakeInput() {
    bax::FrameInput input;
    bool changed = false;
    if (Ask(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) && changed) {
        const bax::OptionValues fresh = AskOptions();
        if (fresh.commandLine != options.commandLine && fresh.commandLine != run->Record().start.commandLine)
            Tell("bax: the new combination takes effect at the next run (Restart)", RETRO_LOG_INFO, 3000);
        options = fresh;
    }
    if (options.settings != run->SettingsText()) input.settings = options.settings;
    pollInput();
    if (const std::uint16_t buttons = JoypadButtons(); buttons != run->Joypad()) input.joypad = buttons;
    std::lock_guard<std::mutex> hold(keysLock);
    input.keys.swap(keysWaiting);
    return input;
}

void RETRO_CALLCONV KeyEvent(bool down, unsigned keycode, std::uint32_t, std::uint16_t modifiers) {
    std::lock_guard<std::mutex> hold(keysLock);
    keysWaiting.push_back({down, keycode, modifiers});
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t callback) {
    environment = callback;
    bool noGame = true;
    Ask(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
    // The menu's labels in the frontend's language.
    unsigned language = RETRO_LANGUAGE_ENGLISH;
    if (!Ask(RETRO_ENVIRONMENT_GET_LANGUAGE, &language)) language = RETRO_LANGUAGE_ENGLISH;
    frontendLanguage = bax::FrontendLanguageTag(language);
    const std::string wanted[] = {frontendLanguage};
    bax::UseLanguage(bax::ChooseLanguage("", wanted));
    OfferOptions();
    retro_core_options_update_display_callback shown{UpdateShown};
    Ask(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK, &shown);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) { showFrame = callback; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) { playSound = callback; }
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) { pollInput = callback; }
RETRO_API void retro_set_input_state(retro_input_state_t callback) { inputState = callback; }

RETRO_API void retro_init() {
    retro_log_callback log{};
    logLine = Ask(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
    bitmasks = Ask(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
    messages = 0;
    if (!Ask(RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION, &messages)) messages = 0;
}

RETRO_API void retro_deinit() {
    run.reset();
    logLine = nullptr;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "bax";
    info->library_version = BAX_VERSION;
    info->valid_extensions = "";
    info->need_fullpath = false;
    info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {};
    info->geometry.base_width = info->geometry.max_width = pc98::kWidth;
    info->geometry.base_height = info->geometry.max_height = pc98::kHeight;
    info->geometry.aspect_ratio = 16.0f / 10.0f;
    info->timing.fps = bax::kFramesPerSecond;
    info->timing.sample_rate = 48000;
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info*) {
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!Ask(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
        Log(RETRO_LOG_ERROR, "bax: the frontend does not take XRGB8888 pictures");
        return false;
    }
    static const retro_input_descriptor kDescriptors[] = {
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Select the dial to the left"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Select the dial to the right"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_UP, "Turn the dial up"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_DOWN, "Turn the dial down"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Go on from the held opened lock"},
        {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_Y, "Hear the dials again (Speak the dials)"},
        {0, 0, 0, 0, nullptr},
    };
    Ask(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, const_cast<retro_input_descriptor*>(kDescriptors));
    retro_keyboard_callback keyboard{KeyEvent};
    Ask(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
    canDupe = false;
    if (!Ask(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe)) canDupe = false;
    options = AskOptions();
    StartNewRun();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() { run.reset(); }

RETRO_API void retro_reset() {
    if (run) StartNewRun();
}

RETRO_API void retro_run() {
    if (!run) return;
    run->Step(TakeInput());
    LogWarnings();

    const bool whole = run->PictureChanged() || pictureOwed || !canDupe;
    showFrame(whole ? run->Picture().data() : nullptr, pc98::kWidth, pc98::kHeight,
              pc98::kWidth * sizeof(std::uint32_t));
    pictureOwed = false;

    const std::span<const std::int16_t> mono = run->FrameSound();
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    playSound(stereo.data(), mono.size());

    // The machine's report, then the end of the content as the program ends.
    if (const auto report = run->TakeReport()) Tell(*report, RETRO_LOG_ERROR, 10000);
    // RetroArch's accessibility mode speaks a core's messages.
    if (const auto said = run->TakeSaid()) Tell(*said, RETRO_LOG_INFO, 2000);
    if (run->Ended() && !shutdownAsked) {
        shutdownAsked = true;
        Ask(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
    }
}

// A save state is the run's record: its start and its inputs, frame by
// frame. Loading one plays it again into a fresh machine, which comes to
// the same frame in the same state, as all the run's time is frames.
RETRO_API size_t retro_serialize_size() { return bax::kStateBytes; }

RETRO_API bool retro_serialize(void* data, size_t size) {
    if (!run || size < bax::kStateBytes) return false;
    if (bax::WriteRecord(run->Record(), {static_cast<std::uint8_t*>(data), bax::kStateBytes})) return true;
    Log(RETRO_LOG_WARN, "bax: this run has had more input than a save state holds");
    return false;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
    if (!run) return false;
    const auto record = bax::ReadRecord({static_cast<const std::uint8_t*>(data), size});
    if (!record) return false;
    StartRun(record->start);
    auto next = record->inputs.begin();
    for (std::uint32_t frame = 0; frame < record->frames; ++frame) {
        if (next != record->inputs.end() && next->frame == frame) {
            run->Step(next->input);
            ++next;
        } else {
            run->Step({});
        }
    }
    LogWarnings();
    // A report or an end in the replayed frames is said again, as they come.
    shutdownAsked = false;
    return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
