// SPDX-License-Identifier: GPL-2.0-or-later
// bax as a libretro core: the entry points a frontend (RetroArch and its
// kin) calls. Every call back into the frontend is made from here, from an
// entry point, never from the game's fiber: the run (LibretroRun) only
// leaves its picture, its sound and its report for retro_run to hand over.
// The entry points come on the frontend's thread; only the keyboard's
// callback may come in between frames, from its own, and its keys wait
// under a lock.
#include "host/core/phrases.h"
#include "host/core/settings.h"
#include "host/core/texts.h"
#include "host/libretro/core_options.h"
#include "host/libretro/libretro_run.h"
#include "host/libretro/save_state.h"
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

using bax::LibretroRun;

retro_environment_t environment = nullptr;
retro_video_refresh_t showFrame = nullptr;
retro_audio_sample_batch_t playSound = nullptr;
retro_input_poll_t pollInput = nullptr;
retro_input_state_t inputState = nullptr;
retro_log_printf_t logLine = nullptr;

bool canDupe = false;   // the frontend takes "the same picture again"
bool bitmasks = false;  // and the joypad's buttons in one call
unsigned messages = 0;  // its version of the message interface

std::unique_ptr<LibretroRun> run;
bax::OptionValues options;            // as the frontend's menu has them
std::string frontendLanguage = "en";  // as RETRO_ENVIRONMENT_GET_LANGUAGE tells it
bool endTold = false;                 // the run's end has gone to the frontend
bool pictureOwed = false;             // the picture must go whole with the next frame
bool speechTold = false;              // the player has been told what speaking needs

// The frontend's keyboard, which may call in between frames: the keys of
// one frame, a frame's worth at most, and none while no game runs.
std::mutex keysLock;
std::vector<bax::RetroKeyEvent> keysWaiting;
bool keysTaken = false;  // a run takes keys; written, as keysWaiting, under keysLock

void TakeKeys(bool taken) {
    std::lock_guard<std::mutex> hold(keysLock);
    keysTaken = taken;
    keysWaiting.clear();
}

std::vector<std::int16_t> stereo(2 * bax::kSamplesPerFrame);

bool Ask(unsigned command, void* data) { return environment != nullptr && environment(command, data); }

void Log(retro_log_level level, const std::string& line) {
    if (logLine != nullptr) {
        logLine(level, "%s\n", line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

// A line for the player on the frontend's screen, of the message interface's `type`.
void Show(const std::string& line, retro_log_level level, unsigned milliseconds, retro_message_type type) {
    retro_message_ext message{};
    message.msg = line.c_str();
    message.duration = milliseconds;
    message.priority = 3;
    message.level = level;
    message.target = RETRO_MESSAGE_TARGET_OSD;
    message.type = type;
    message.progress = -1;
    Ask(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message);
}

// A line for the player on the frontend's screen, and in its log.
void Tell(const std::string& line, retro_log_level level, unsigned milliseconds) {
    Log(level, line);
    if (messages >= 1) {
        Show(line, level, milliseconds, RETRO_MESSAGE_TYPE_NOTIFICATION);
    } else {
        retro_message message{line.c_str(), milliseconds * 60 / 1000};
        Ask(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
    }
}

// A line that stays on the frontend's screen until the next replaces it
// ("" takes it away): RetroArch keeps one such status line, where its
// notifications are queued and shown one after another, each for its time.
bool statusShown = false;
void ShowStatus(const std::string& line) {
    if (messages < 1) return;
    statusShown = !line.empty();
    Show(line, RETRO_LOG_INFO, 3600 * 1000, RETRO_MESSAGE_TYPE_STATUS);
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

// The options as they stand, and the language they choose made the core's.
bax::OptionValues AskOptions() {
    TellShown();
    bax::OptionValues values = bax::ReadOptions(FrontendValue);
    bax::UseLanguageOf(values, frontendLanguage);
    // RetroArch speaks a core's messages only with its own Accessibility
    // on, which it is not at first: the player hears once what it needs.
    std::vector<std::string> warnings;
    if (!speechTold && bax::SettingsFromText("core options", values.settings, warnings).speak) {
        speechTold = true;
        Tell(std::string("bax: ") + bax::_("the dials are spoken by RetroArch's Accessibility (Settings, "
                                           "Accessibility, on); on Debian it also needs the package "
                                           "espeak-ng-espeak"),
             RETRO_LOG_INFO, 10000);
    }
    return values;
}

void LogWarnings() {
    for (const std::string& warning : run->TakeWarnings()) Log(RETRO_LOG_WARN, warning);
}

void RunStarted() {
    LogWarnings();
    endTold = false;
    pictureOwed = true;
    // The end's line goes with the end.
    if (statusShown && !run->Ended()) ShowStatus("");
}

// A fresh run from this start, the one before it let out first.
void StartRun(const bax::RunStart& start) {
    run.reset();
    std::vector<std::string> warnings;
    const bax::Settings settings = bax::SettingsFromText(bax::_("core options"), start.settings, warnings);
    run = std::make_unique<LibretroRun>(start, settings);
    for (const std::string& warning : warnings) Log(RETRO_LOG_WARN, warning);
    RunStarted();
    TakeKeys(true);
}

void StartNewRun() {
    // The lock is seeded from the time of day the run starts at, as on the desktop.
    StartRun({bax::sys::LocalTimeOfDay(), options.commandLine, options.settings});
}

// The end of a run, told once: a good one leaves the opened lock with its
// turns and time, and another run a button away, as the page does; a
// failure of the machine ends the content, after its report.
void TellEnd() {
    if (endTold || !run->Ended()) return;
    endTold = true;
    if (run->Status() == 0) {
        std::string told = bax::_("The lock is open.");
        if (const auto& summary = run->Summary()) told = bax::SummaryText(*summary);
        // Told as the dials are, which RetroArch's accessibility speaks, and
        // left on the screen while the opened lock stays.
        told = bax::Fill(bax::_("{summary} Start plays again."), {{"summary", told}});
        Tell(told, RETRO_LOG_INFO, 4000);
        ShowStatus(told);
        return;
    }
    Log(RETRO_LOG_ERROR,
        "bax: " + bax::Fill(bax::_("the machine stopped the run with an error (status {status}); "
                                   "the content ends"),
                            {{"status", std::to_string(run->Status())}}));
    Ask(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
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
        if (fresh.commandLine != options.commandLine && fresh.commandLine != run->Start().commandLine)
            Tell(std::string("bax: ") + bax::_("the new combination takes effect at the next run (Restart)"),
                 RETRO_LOG_INFO, 3000);
        options = fresh;
    }
    if (options.settings != run->Start().settings) input.settings = options.settings;
    pollInput();
    if (const std::uint16_t buttons = JoypadButtons(); buttons != run->Joypad()) input.joypad = buttons;
    std::lock_guard<std::mutex> hold(keysLock);
    input.keys.swap(keysWaiting);
    return input;
}

void RETRO_CALLCONV KeyEvent(bool down, unsigned keycode, std::uint32_t, std::uint16_t modifiers) {
    const std::optional<bax::RetroKeyEvent> key = bax::RetroKey(down, keycode, modifiers);
    std::lock_guard<std::mutex> hold(keysLock);
    // A frame takes as many keys as anyone types in a frame; the rest of a
    // flood is dropped, as are keys with no game to take them. A key let go
    // still comes (up to as many again), so that no key stays held.
    if (!key || !keysTaken) return;
    const std::size_t room = key->down ? bax::kMostKeysPerFrame : 2 * bax::kMostKeysPerFrame;
    if (keysWaiting.size() < room) keysWaiting.push_back(*key);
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
    // Once a session of the core, which a frontend may start again
    // without unloading the library.
    speechTold = false;
}

RETRO_API void retro_deinit() {
    TakeKeys(false);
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
        Log(RETRO_LOG_ERROR, std::string("bax: ") + bax::_("the frontend does not take XRGB8888 pictures"));
        return false;
    }
    // The buttons as the frontend's controls list them, in the language in use.
    static const struct {
        unsigned id;
        const char* what;
    } kButtons[] = {
        {RETRO_DEVICE_ID_JOYPAD_LEFT, bax::N_("Select the dial to the left")},
        {RETRO_DEVICE_ID_JOYPAD_RIGHT, bax::N_("Select the dial to the right")},
        {RETRO_DEVICE_ID_JOYPAD_UP, bax::N_("Turn the dial up")},
        {RETRO_DEVICE_ID_JOYPAD_DOWN, bax::N_("Turn the dial down")},
        {RETRO_DEVICE_ID_JOYPAD_A, bax::N_("Go on from the held opened lock; play again")},
        {RETRO_DEVICE_ID_JOYPAD_START, bax::N_("Play again, once the lock has opened")},
        {RETRO_DEVICE_ID_JOYPAD_Y, bax::N_("Hear the dials again (Speak the dials)")},
    };
    std::vector<retro_input_descriptor> descriptors;
    for (const auto& button : kButtons)
        descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, button.id, bax::_(button.what)});
    descriptors.push_back({0, 0, 0, 0, nullptr});
    Ask(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
    retro_keyboard_callback keyboard{KeyEvent};
    Ask(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
    canDupe = false;
    if (!Ask(RETRO_ENVIRONMENT_GET_CAN_DUPE, &canDupe)) canDupe = false;
    options = AskOptions();
    StartNewRun();
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
    TakeKeys(false);
    run.reset();
}

RETRO_API void retro_reset() {
    if (run) StartNewRun();
}

RETRO_API void retro_run() {
    if (!run) return;
    run->Step(TakeInput());
    LogWarnings();
    if (run->TakeFull())
        Tell(std::string("bax: ") + bax::_("keys have come faster than the game reads them; no state can be "
                                           "saved until it catches up"),
             RETRO_LOG_WARN, 4000);
    if (run->PlayAgainAsked()) {
        StartNewRun();
        Tell(bax::_("A new lock."), RETRO_LOG_INFO, 2000);
    }

    const bool whole = run->PictureChanged() || pictureOwed || !canDupe;
    showFrame(whole ? run->Picture().data() : nullptr, pc98::kWidth, pc98::kHeight,
              pc98::kWidth * sizeof(std::uint32_t));
    pictureOwed = false;

    const std::span<const std::int16_t> mono = run->FrameSound();
    for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
    playSound(stereo.data(), mono.size());

    // The machine's report, then the end.
    if (const auto report = run->TakeReport()) Tell(*report, RETRO_LOG_ERROR, 10000);
    // RetroArch's accessibility mode speaks a core's messages.
    if (const auto said = run->TakeSaid()) Tell(*said, RETRO_LOG_INFO, 2000);
    TellEnd();
}

// A save state is the run where its game can be entered again, and the
// few frames of input since (save_state.h): saving and loading one cost
// about a frame's work, whatever the run's length.
RETRO_API size_t retro_serialize_size() { return bax::kStateBytes; }

RETRO_API bool retro_serialize(void* data, size_t size) {
    // Nothing is written into a buffer too small for a state.
    if (!run || data == nullptr || size < bax::kStateBytes) return false;
    // A run whose input has outgrown a state was told so once, when it
    // did: a frontend that saves every frame (rewind, run-ahead) hears
    // nothing more, and a player's save fails with the frontend's message.
    // Made in place, once: a state is some hundreds of kilobytes.
    static const auto state = std::make_unique<bax::SaveState>();
    return run->Save(*state) && bax::WriteState(*state, {static_cast<std::uint8_t*>(data), bax::kStateBytes});
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
    if (!run) return false;
    // Every part is checked before any is used: a state refused leaves the
    // run as it was.
    bax::Refusal refusal = bax::Refusal::kNone;
    const std::optional<bax::SaveState> state =
        data == nullptr ? std::nullopt
                        : bax::ReadState({static_cast<const std::uint8_t*>(data), size}, refusal);
    if (!state) {
        Tell(std::string("bax: ") +
                 bax::_(bax::RefusalText(refusal == bax::Refusal::kNone ? bax::Refusal::kSize : refusal)),
             RETRO_LOG_WARN, 4000);
        return false;
    }
    // Run-ahead and rewind load the state of a moment ago: when the game is
    // parked where it was, the run is put back as it stands.
    if (run->LoadInPlace(*state)) {
        const bool owed = pictureOwed;
        RunStarted();
        pictureOwed = owed || !run->PictureAsBefore();
        return true;
    }
    // The run before is kept, parked, until the loaded one is made: the
    // frontend keeps the picture it was last given, and the loaded run's
    // goes whole with the next frame only when it is another. An end
    // already told (a state of the end loaded on the end, as run-ahead does
    // every frame) is not told again.
    const std::unique_ptr<LibretroRun> before = std::move(run);
    const bool told = endTold && before->Ended();
    run = LibretroRun::Load(*state, before.get());
    if (!run) {
        Tell(std::string("bax: ") + bax::_("the saved game could not be entered again; a new one starts"),
             RETRO_LOG_ERROR, 4000);
        StartNewRun();
        return false;
    }
    const bool owed = pictureOwed;
    RunStarted();
    endTold =
        told && run->Ended() && run->Status() == before->Status() && run->Summary() == before->Summary();
    pictureOwed = owed || !run->PictureAsBefore();
    return true;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}

RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }

RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
