// SPDX-License-Identifier: GPL-2.0-or-later
// A small libretro frontend of the tests' own: it loads the core with
// dlopen as RetroArch does, answers its environment calls, plays it one
// frame at a time with scripted joypad and keyboard input, and keeps what
// the core handed over. Every callback checks that the core calls it from
// inside one of its entry points, on the frontend's thread.
#pragma once

#include <libretro.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TestFrontend {
public:
    // Loads the core, starts it and its game (no content). One at a time.
    explicit TestFrontend(std::map<std::string, std::string> options = {}, bool loadGame = true);
    // Unloads the game, ends the core and closes the library.
    ~TestFrontend();
    TestFrontend(const TestFrontend&) = delete;
    TestFrontend& operator=(const TestFrontend&) = delete;

    // Runs `frames` frames with the input as it stands.
    void Run(int frames = 1);
    // Runs frames until `done` holds after one, at most `limit`; whether it held.
    template <typename Condition>
    bool RunUntil(Condition done, int limit) {
        for (int i = 0; i < limit; ++i) {
            Run();
            if (done()) return true;
        }
        return false;
    }
    // The joypad's buttons held from now on (RETRO_DEVICE_ID_JOYPAD_* bits).
    void Hold(std::uint16_t buttons) { buttons_ = buttons; }
    // A button pressed for `down` frames, then let go for `up` frames.
    void Tap(unsigned button, int down = 2, int up = 4);
    // A key of the keyboard, as the frontend's keyboard sends it.
    void Key(bool down, unsigned keycode, std::uint16_t modifiers = 0);
    // Changes an option, as a player in the menu does.
    void SetOption(const std::string& key, const std::string& value);
    void Reset();
    // Starts the game, when the frontend was made without.
    void LoadGame();
    void UnloadGame();
    std::vector<std::uint8_t> Serialize(bool* ok = nullptr);
    bool Unserialize(const std::vector<std::uint8_t>& state);
    // The same, into and from any buffer.
    bool SerializeInto(void* data, std::size_t size);
    bool UnserializeFrom(const void* data, std::size_t size);
    std::size_t SerializeSize();

    // What the core handed over.
    std::vector<std::uint32_t> picture;  // the frame on the screen (a dupe keeps the last)
    std::uint64_t pictureHash = 0;       // of `picture`
    int frames = 0;                      // frames run
    int wholeFrames = 0;                 // frames that came with a picture, not as a dupe
    bool lastWhole = false;              // the last one did
    std::vector<std::int16_t> sound;     // every sample of the left channel, while keepSound
    bool keepSound = true;
    std::vector<std::int16_t> frameSound;  // the last frame's left channel
    bool channelsDiffer = false;           // a right sample was not its left one
    int samplesInLastFrame = 0;
    bool shutdown = false;  // the core asked to end the content
    int shutdownFrame = -1;
    std::vector<std::string> messages;  // what it showed the player
    std::string status;                 // the line it keeps on the screen
    std::vector<std::string> log;
    std::vector<std::string> misuse;  // callbacks called from outside an entry point

    // What it declared.
    retro_system_info info{};
    retro_system_av_info av{};
    bool noGame = false;
    int pixelFormat = -1;
    std::vector<retro_input_descriptor> descriptors;
    std::vector<std::string> descriptions;
    struct Option {
        std::string key, category, defaultValue;
        std::vector<std::string> values;
        std::string label, info;               // as the menu shows them (the legacy form has no info)
        std::vector<std::string> valueLabels;  // a value's own where it has one, else the value
    };
    std::vector<Option> declaredOptions;
    unsigned optionsCommand = 0;  // the RETRO_ENVIRONMENT_SET_* they came with
    std::map<std::string, bool> shownOptions;
    // The core's own call for the menu's option display, and the entry
    // point that gave it.
    retro_core_options_update_display_callback_t updateDisplay = nullptr;
    std::string updateDisplayFrom;
    std::string corePath;
    void* library = nullptr;

    // As a frontend's menu does while it is open, with no frame run: asks
    // the core to show and hide its options; whether that changed any.
    bool UpdateDisplay();

    // Set before construction: the joypad's buttons one at a time, as a
    // frontend without bitmasks gives them.
    static bool noBitmasks;
    // Set before construction: the core options' interface it has (0, 1
    // or 2, as RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION tells), and the
    // environment calls it refuses, as older and other frontends do.
    static unsigned optionsVersion;
    static std::set<unsigned> refused;
    // Set before construction: the language RETRO_ENVIRONMENT_GET_LANGUAGE
    // answers (a retro_language), or -1 for a frontend that does not.
    static int language;

private:
    template <typename F>
    F Symbol(const char* name);
    template <typename F, typename... Args>
    auto Enter(const char* name, Args&&... args);
    bool Environment(unsigned command, void* data);
    static TestFrontend* current;
    friend struct Callbacks;

    std::map<std::string, std::string> options_;
    bool optionsChanged_ = false;
    std::uint16_t buttons_ = 0;
    retro_keyboard_event_t keyboard_ = nullptr;
    int inside_ = 0;          // entry points of the core under way
    const char* entry_ = "";  // the outermost of them

    // While one of the core's entry points runs.
    struct Inside {
        TestFrontend& front;
        Inside(TestFrontend& f, const char* name) : front(f) {
            if (front.inside_++ == 0) front.entry_ = name;
        }
        ~Inside() {
            if (--front.inside_ == 0) front.entry_ = "";
        }
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;
    };
    std::thread::id thread_;
    bool loaded_ = false;

    void (*run_)() = nullptr;
};

// The path of the core under test.
const char* CorePath();
