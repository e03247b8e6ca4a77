// SPDX-License-Identifier: GPL-2.0-or-later
#include "test_frontend.h"

#include "core_library.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

// Loads a libretro core by path, calls its entry points by name and records what the core hands
// back. The core's callbacks carry no user pointer, so the static functions in Callbacks find
// their object through TestFrontend::current, which must be set before the first entry point is
// called and stay set through the last. Enter, Run and UpdateDisplay hold an Inside guard while
// the core has control. Front tests that guard's count and the thread, and notes a breach in
// misuse instead of throwing through the core. Environment answers the core from the options and
// settings of the test and stores what the core declares.
const char* CorePath() { return BAX_LIBRETRO_CORE; }

TestFrontend* TestFrontend::current = nullptr;
// This and the three settings below are static and outlive a frontend, so a test that changes one
// has to put it back or the next frontend starts with it.
bool TestFrontend::noBitmasks = false;
unsigned TestFrontend::optionsVersion = 2;
std::set<unsigned> TestFrontend::refused;
int TestFrontend::language = -1;

// The frontend's side of the calls, as plain functions the core is given.
struct Callbacks {
    // A breach is only noted: the callback still does its work, so a test sees both the misuse and
    // its result. There must be a live frontend, since current is dereferenced as it is.
    static TestFrontend& Front(const char* what) {
        TestFrontend& front = *TestFrontend::current;
        if (front.inside_ == 0)
            front.misuse.push_back(std::string(what) + " outside the core's entry points");
        if (std::this_thread::get_id() != front.thread_)
            front.misuse.push_back(std::string(what) + " from another thread");
        return front;
    }
    static bool Environment(unsigned command, void* data) {
        return Front("environment").Environment(command, data);
    }
    static void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
        TestFrontend& front = Front("video");
        ++front.frames;
        front.lastWhole = data != nullptr;
        // Null data is a dupe: it counts in frames, but picture, pictureHash and wholeFrames stay
        // as the last whole picture left them.
        if (data == nullptr) return;
        ++front.wholeFrames;
        // The pitch is in bytes and may include padding, so a picture 640 wide needs at least
        // 2560. The copy in picture is packed, with y * width + x as the index.
        if (width * sizeof(std::uint32_t) > pitch)
            front.misuse.push_back("a pitch narrower than the picture");
        front.picture.assign(static_cast<std::size_t>(width) * height, 0);
        std::uint64_t hash = 0xCBF29CE484222325ull;
        for (unsigned y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(data) + y * pitch);
            for (unsigned x = 0; x < width; ++x) {
                front.picture[y * width + x] = row[x];
                // Takes a whole pixel a step, and order counts. Width and height do not go in, so
                // the same run of pixels in another shape hashes alike.
                hash = (hash ^ row[x]) * 0x100000001B3ull;
            }
        }
        front.pictureHash = hash;
    }
    // The count is of stereo pairs, so data holds twice as many values: for a count of 3 the left
    // channel is at 0, 2 and 4, the right at 1, 3 and 5. Several batches in one frame add up,
    // because only Run clears frameSound and samplesInLastFrame.
    static size_t Audio(const std::int16_t* data, size_t count) {
        TestFrontend& front = Front("audio");
        front.samplesInLastFrame += static_cast<int>(count);
        for (size_t i = 0; i < count; ++i) {
            front.frameSound.push_back(data[2 * i]);
            if (front.keepSound) front.sound.push_back(data[2 * i]);
            if (data[2 * i + 1] != data[2 * i]) front.channelsDiffer = true;
        }
        return count;
    }
    // The core is given this one too, but sound sent this way is dropped and noted as misuse; the
    // tests expect batches.
    static void AudioSample(std::int16_t, std::int16_t) {
        Front("audio sample").misuse.push_back("single samples");
    }
    static void Poll() { Front("input poll"); }
    static std::int16_t State(unsigned port, unsigned device, unsigned index, unsigned id) {
        TestFrontend& front = Front("input state");
        if (port != 0 || device != RETRO_DEVICE_JOYPAD || index != 0) return 0;
        // All sixteen buttons in one answer. The cast keeps the bits, so with button 15 held the
        // value is negative.
        if (id == RETRO_DEVICE_ID_JOYPAD_MASK) return static_cast<std::int16_t>(front.buttons_);
        // With buttons_ at 0x0009, ids 0 and 3 give 1 and the others 0. The test against 16 also
        // keeps the shift within the width of the type.
        return static_cast<std::int16_t>(id < 16 ? (front.buttons_ >> id) & 1 : 0);
    }
    static void Log(retro_log_level, const char* format, ...) {
        TestFrontend& front = Front("log");
        char line[1024];
        va_list arguments;
        va_start(arguments, format);
        // A line longer than 1023 characters is cut, and the terminator still fits.
        std::vsnprintf(line, sizeof line, format, arguments);
        va_end(arguments);
        front.log.emplace_back(line);
    }
};

// Throws before anything is called, so a missing entry point shows up as an error with its name
// and not as a jump to null.
template <typename F>
F TestFrontend::Symbol(const char* name) {
    void* symbol = loader::Symbol(library, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("the core has no ") + name);
    return reinterpret_cast<F>(symbol);
}

template <typename F, typename... Args>
auto TestFrontend::Enter(const char* name, Args&&... args) {
    const F entry = Symbol<F>(name);
    // Lives until the entry point has returned, so callbacks made during the call find inside_
    // above zero.
    const Inside inside(*this, name);
    return entry(std::forward<Args>(args)...);
}

// Calls one of the core's entry points, counted as inside it.
#define CALL(front, name, ...) (front).Enter<decltype(&name)>(#name __VA_OPT__(, ) __VA_ARGS__)

TestFrontend::TestFrontend(std::map<std::string, std::string> options, bool loadGame)
    : options_(std::move(options)), thread_(std::this_thread::get_id()) {
    // Comes before current is assigned, so a second frontend that fails here leaves the first one
    // in place.
    if (current != nullptr) throw std::logic_error("one test frontend at a time");
    current = this;
    corePath = CorePath();
    std::string error;
    library = loader::Open(corePath, error);
    if (library == nullptr) throw std::runtime_error(corePath + ": " + error);
    // The callbacks go in before retro_init and retro_load_game, as the core may use them from
    // there on, the environment first of all.
    CALL(*this, retro_set_environment, &Callbacks::Environment);
    CALL(*this, retro_set_video_refresh, &Callbacks::Video);
    CALL(*this, retro_set_audio_sample, &Callbacks::AudioSample);
    CALL(*this, retro_set_audio_sample_batch, &Callbacks::Audio);
    CALL(*this, retro_set_input_poll, &Callbacks::Poll);
    CALL(*this, retro_set_input_state, &Callbacks::State);
    CALL(*this, retro_init);
    CALL(*this, retro_get_system_info, &info);
    CALL(*this, retro_get_system_av_info, &av);
    // Looked up once, as Run calls it for every frame.
    run_ = Symbol<void (*)()>("retro_run");
    if (loadGame) LoadGame();
}

void TestFrontend::LoadGame() {
    // The null game info means a start without content. On a refusal loaded_ stays false, so the
    // destructor does not unload a game that never started.
    loaded_ = CALL(*this, retro_load_game, nullptr);
    if (!loaded_) throw std::runtime_error("the core would not start without content");
}

TestFrontend::~TestFrontend() {
    try {
        // A test may have called UnloadGame itself; loaded_ keeps the game from being unloaded
        // twice.
        if (loaded_) UnloadGame();
        CALL(*this, retro_deinit);
    } catch (const std::exception& e) {
        // A core without the entry points to end with: no test can go on.
        std::fprintf(stderr, "test frontend: %s\n", e.what());
        // An exception must not leave a destructor, so the failure is printed and the process
        // ended.
        std::abort();
    }
    // Only after retro_deinit, since closing can unmap the core's code. current is cleared last
    // because the core may still call back while it ends.
    loader::Close(library);
    current = nullptr;
}

void TestFrontend::UnloadGame() {
    CALL(*this, retro_unload_game);
    loaded_ = false;
}

void TestFrontend::Run(int count) {
    for (int i = 0; i < count; ++i) {
        samplesInLastFrame = 0;
        frameSound.clear();
        const int before = frames;
        {
            const Inside inside(*this, "retro_run");
            run_();
        }
        // Video raises frames once a call, dupes included, so both no call and two calls in one
        // retro_run are caught.
        if (frames != before + 1) misuse.push_back("a frame without exactly one picture");
    }
}

void TestFrontend::Tap(unsigned button, int down, int up) {
    // Other held buttons stay down: with buttons_ at 0x0001, tapping button 3 holds 0x0009 for the
    // down frames and 0x0001 for the up frames. A button that was already held is let go as well.
    Hold(static_cast<std::uint16_t>(buttons_ | 1u << button));
    Run(down);
    Hold(static_cast<std::uint16_t>(buttons_ & ~(1u << button)));
    Run(up);
}

// There is no Inside guard here, so whatever the core calls back from its key handler between
// frames is noted as misuse.
void TestFrontend::Key(bool down, unsigned keycode, std::uint16_t modifiers) {
    if (keyboard_ == nullptr) throw std::logic_error("the core gave no keyboard callback");
    // A frontend calls it as its keys come, in between the core's frames.
    keyboard_(down, keycode, 0, modifiers);
}

void TestFrontend::SetOption(const std::string& key, const std::string& value) {
    options_[key] = value;
    // Stays up until the core asks with GET_VARIABLE_UPDATE, so several changes before that make
    // one notice. Setting the value an option already has raises it too.
    optionsChanged_ = true;
}

void TestFrontend::Reset() { CALL(*this, retro_reset); }

bool TestFrontend::UpdateDisplay() {
    if (updateDisplay == nullptr) throw std::logic_error("the core gave no update-display callback");
    // The callback is no exported entry point, but the core answers it with environment calls,
    // which would otherwise count as misuse.
    const Inside inside(*this, "the update-display callback");
    return updateDisplay();
}

// The buffer has the size the core asks for and is returned at that size even when saving fails;
// only ok tells the two apart.
std::vector<std::uint8_t> TestFrontend::Serialize(bool* ok) {
    std::vector<std::uint8_t> state(CALL(*this, retro_serialize_size));
    const bool done = CALL(*this, retro_serialize, state.data(), state.size());
    if (ok != nullptr) *ok = done;
    return state;
}

bool TestFrontend::Unserialize(const std::vector<std::uint8_t>& state) {
    return CALL(*this, retro_unserialize, state.data(), state.size());
}

// The size goes to the core as given, without a look at retro_serialize_size, so a test can offer
// a buffer that is too short or too long.
bool TestFrontend::SerializeInto(void* data, std::size_t size) {
    return CALL(*this, retro_serialize, data, size);
}

bool TestFrontend::UnserializeFrom(const void* data, std::size_t size) {
    return CALL(*this, retro_unserialize, data, size);
}

std::size_t TestFrontend::SerializeSize() { return CALL(*this, retro_serialize_size); }

// A legacy variable's "Label; default|value|value".
TestFrontend::Option OptionOfVariable(const retro_variable& variable) {
    TestFrontend::Option option;
    option.key = variable.key;
    const std::string text = variable.value;
    const std::size_t label = text.find("; ");
    // Without the separator only the key is known; label, values and default stay empty.
    if (label == std::string::npos) return option;
    option.label = text.substr(0, label);
    // "Speed; 1x|2x|4x" has its separator at 5, so the values start at 7 and come out as 1x, 2x
    // and 4x, with 1x the default.
    for (std::size_t at = label + 2;;) {
        const std::size_t bar = text.find('|', at);
        // For the last value bar is npos; the length is then far too large and substr stops at the
        // end of the text.
        option.values.push_back(text.substr(at, bar - at));
        option.valueLabels.push_back(option.values.back());
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    // The loop adds a value before it can stop, so front() is there even when nothing follows the
    // separator.
    option.defaultValue = option.values.front();
    return option;
}

// One body serves the definitions of versions 1 and 2, whose fields used here share their names.
// The category comes in separately because version 1 has none.
template <typename Definition>
TestFrontend::Option OptionOf(const Definition& d, const char* category) {
    TestFrontend::Option option;
    option.key = d.key;
    option.category = category != nullptr ? category : "";
    option.defaultValue = d.default_value != nullptr ? d.default_value : "";
    option.label = d.desc != nullptr ? d.desc : "";
    option.info = d.info != nullptr ? d.info : "";
    for (const retro_core_option_value* v = d.values; v->value != nullptr; ++v) {
        option.values.emplace_back(v->value);
        option.valueLabels.emplace_back(v->label != nullptr ? v->label : v->value);
    }
    return option;
}

bool TestFrontend::Environment(unsigned command, void* data) {
    // Comes first, so a refused command fails without touching data or any record.
    if (refused.count(command) != 0) return false;
    switch (command) {
        case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME: noGame = *static_cast<const bool*>(data); return true;
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
            pixelFormat = *static_cast<const int*>(data);
            // Video reads 32-bit pixels, so no other format is accepted, though pixelFormat keeps
            // the one asked for.
            return pixelFormat == RETRO_PIXEL_FORMAT_XRGB8888;
        case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = true; return true;
        case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return !noBitmasks;
        case RETRO_ENVIRONMENT_GET_LANGUAGE:
            if (language < 0) return false;
            *static_cast<unsigned*>(data) = static_cast<unsigned>(language);
            return true;
        case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
            // A frontend of version 0 does not know the call.
            if (optionsVersion == 0) return false;
            *static_cast<unsigned*>(data) = optionsVersion;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: {
            if (optionsVersion < 2) {
                misuse.push_back("options of version 2 for a frontend of version " +
                                 std::to_string(optionsVersion));
                return false;
            }
            const auto* all = static_cast<const retro_core_options_v2*>(data);
            // A new declaration replaces the earlier one whole. The core's table ends at a null
            // key, and its texts are copied into strings.
            declaredOptions.clear();
            for (const retro_core_option_v2_definition* d = all->definitions; d->key != nullptr; ++d)
                declaredOptions.push_back(OptionOf(*d, d->category_key));
            optionsCommand = command;
            return true;
        }
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS: {
            if (optionsVersion < 1) {
                misuse.push_back("options of version 1 for a frontend of version 0");
                return false;
            }
            declaredOptions.clear();
            for (const auto* d = static_cast<const retro_core_option_definition*>(data); d->key != nullptr;
                 ++d)
                declaredOptions.push_back(OptionOf(*d, nullptr));
            optionsCommand = command;
            return true;
        }
        case RETRO_ENVIRONMENT_SET_VARIABLES:
            declaredOptions.clear();
            for (const auto* v = static_cast<const retro_variable*>(data); v->key != nullptr; ++v)
                declaredOptions.push_back(OptionOfVariable(*v));
            optionsCommand = command;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_UPDATE_DISPLAY_CALLBACK:
            updateDisplay = static_cast<const retro_core_options_update_display_callback*>(data)->callback;
            // Copied now, because entry_ goes back to empty when the outermost entry point
            // returns.
            updateDisplayFrom = entry_;
            return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* variable = static_cast<retro_variable*>(data);
            // The test's own value wins over the declared default, even for a key the core never
            // declared. The pointer handed out belongs to the stored string and holds until that
            // string is changed or replaced.
            const auto found = options_.find(variable->key);
            if (found != options_.end()) {
                variable->value = found->second.c_str();
                return true;
            }
            for (const Option& option : declaredOptions) {
                if (option.key == variable->key) {
                    variable->value = option.defaultValue.c_str();
                    return true;
                }
            }
            variable->value = nullptr;
            return false;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = optionsChanged_;
            // Asking clears the flag, so the core hears of a change once.
            optionsChanged_ = false;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_DISPLAY: {
            const auto* shown = static_cast<const retro_core_option_display*>(data);
            shownOptions[shown->key] = shown->visible;
            return true;
        }
        case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
            descriptors.clear();
            descriptions.clear();
            for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr;
                 ++d) {
                // The copied descriptor still points at the core's text; descriptions holds copies
                // of the tests' own, in the same order.
                descriptors.push_back(*d);
                descriptions.emplace_back(d->description);
            }
            return true;
        case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
            keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
            return true;
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = &Callbacks::Log;
            return true;
        case RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION: *static_cast<unsigned*>(data) = 1; return true;
        case RETRO_ENVIRONMENT_SET_MESSAGE_EXT: {
            const auto* message = static_cast<const retro_message_ext*>(data);
            if (message->type == RETRO_MESSAGE_TYPE_STATUS) {
                // A status line replaces the one before it, while other messages pile up in the
                // order they came.
                status = message->msg;
            } else {
                messages.emplace_back(message->msg);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_SHUTDOWN:
            // Only the first request sets the frame. It counts pictures so far: asked for in the
            // tenth frame, it is 9 before that frame's picture and 10 after.
            if (!shutdown) shutdownFrame = frames;
            shutdown = true;
            return true;
        // False tells the core that the call is not supported, so it has to manage without.
        default: return false;
    }
}
