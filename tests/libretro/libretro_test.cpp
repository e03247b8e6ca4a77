// SPDX-License-Identifier: GPL-2.0-or-later
// The core as a frontend plays it: loaded with dlopen by the tests' own
// frontend and run frame by frame, as fast as the test can, with scripted
// joypad and keyboard input. All of its time is frames, so every figure
// below is a count of frames or samples, never of seconds on a clock.
#include "test_frontend.h"

#include "core_library.h"
#include "host/desktop/png_image.h"
#include "support/refused_allocation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The core, loaded into this program, takes its operator new from
// support/refused_allocation.cpp, which can refuse the title's picture buffer.

namespace {

using Pixels = std::vector<std::uint32_t>;
using Options = std::map<std::string, std::string>;

constexpr int kWidth = 640, kHeight = 400;
constexpr int kRate = 48000, kFps = 60;
constexpr unsigned kUp = RETRO_DEVICE_ID_JOYPAD_UP, kDown = RETRO_DEVICE_ID_JOYPAD_DOWN,
                   kLeft = RETRO_DEVICE_ID_JOYPAD_LEFT, kRight = RETRO_DEVICE_ID_JOYPAD_RIGHT,
                   kA = RETRO_DEVICE_ID_JOYPAD_A;
// The seven turns and moves that open the lock set to 1234, whose dials start at 2 3 4 5.
constexpr unsigned kOpening[] = {kDown, kRight, kDown, kRight, kDown, kRight, kDown};

const Pixels& Doc(const std::string& name) {
    static std::map<std::string, Pixels> pictures;
    Pixels& pixels = pictures[name];
    if (pixels.empty()) {
        int width = 0, height = 0;
        std::string error;
        const std::string path = std::string(BAX_SOURCE_DIR) + "/docs/" + name + ".png";
        if (!bax::ReadPngFile(path, width, height, pixels, error) || width != kWidth || height != kHeight)
            ADD_FAILURE() << "cannot read " << path << ": " << error;
        for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    return pixels;
}

// The combination fixed to `digits`, with `more` options, which win over those.
Options Combination(const std::string& digits, Options more = {}) {
    more.try_emplace("bax_combination", "fixed");
    for (int i = 0; i < 4; ++i) more.try_emplace("bax_digit_" + std::to_string(i + 1), 1, digits[i]);
    return more;
}

// Runs until the title is over and the lock stands; the frames it took.
int UntilLock(TestFrontend& front) {
    const int start = front.frames;
    // The title is a few hundred dots of text; the lock's picture, thousands.
    const auto lit = [&] {
        return std::count_if(front.picture.begin(), front.picture.end(), [](auto p) { return p != 0; });
    };
    EXPECT_TRUE(front.RunUntil([&] { return lit() > 5000; }, 400));
    return front.frames - start;
}

void Open(TestFrontend& front) {
    for (unsigned button : kOpening) front.Tap(button);
}

// A run of the beeper's square wave: where it starts, how long it lasts,
// and the lengths of its half waves but the last.
struct Burst {
    std::size_t start, length;
    std::vector<std::size_t> halves;
};
std::vector<Burst> Bursts(const std::vector<std::int16_t>& sound, std::size_t from = 0) {
    std::vector<Burst> bursts;
    for (std::size_t i = from; i < sound.size();) {
        if (sound[i] == 0) {
            ++i;
            continue;
        }
        Burst burst{i, 0, {}};
        std::size_t half = i;
        while (i < sound.size() && sound[i] != 0) {
            if ((sound[i] > 0) != (sound[half] > 0)) {
                burst.halves.push_back(i - half);
                half = i;
            }
            ++i;
        }
        burst.length = i - burst.start;
        bursts.push_back(burst);
    }
    return bursts;
}

// The click: two tones of 13 ticks (1/600.5 s) at 69 Hz, 4 ticks apart.
void ExpectClick(const std::vector<Burst>& bursts, std::size_t first, const std::string& where) {
    ASSERT_GE(bursts.size(), first + 2) << where;
    const double tone = 13.0 / 600.5 * kRate;  // 1039 samples, 21.6 ms
    const double gap = 4.0 / 600.5 * kRate;    // 320 samples
    const double half = kRate / 69.0 / 2;      // 348 samples
    for (std::size_t b = first; b < first + 2; ++b) {
        EXPECT_NEAR(static_cast<double>(bursts[b].length), tone, 1.5) << where;
        ASSERT_FALSE(bursts[b].halves.empty()) << where;
        for (std::size_t h : bursts[b].halves) EXPECT_NEAR(static_cast<double>(h), half, 1.5) << where;
    }
    EXPECT_NEAR(static_cast<double>(bursts[first + 1].start - bursts[first].start), tone + gap, 1.5) << where;
}

TEST(LibretroCore, DeclaresWhatAFrontendNeeds) {
    TestFrontend front;
    EXPECT_STREQ(front.info.library_name, "bax");
    EXPECT_STREQ(front.info.library_version, BAX_VERSION);
    EXPECT_FALSE(front.info.need_fullpath);
    EXPECT_TRUE(front.noGame);
    EXPECT_EQ(front.pixelFormat, RETRO_PIXEL_FORMAT_XRGB8888);
    EXPECT_EQ(front.av.geometry.base_width, 640u);
    EXPECT_EQ(front.av.geometry.base_height, 400u);
    EXPECT_FLOAT_EQ(front.av.geometry.aspect_ratio, 16.0f / 10.0f);
    EXPECT_DOUBLE_EQ(front.av.timing.fps, 60.0);
    EXPECT_DOUBLE_EQ(front.av.timing.sample_rate, 48000.0);

    // The d-pad's four directions, described; no button quits.
    std::vector<unsigned> ids;
    for (const retro_input_descriptor& d : front.descriptors) ids.push_back(d.id);
    for (unsigned id : {kUp, kDown, kLeft, kRight})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "no description for button " << id;

    // The options, their values and defaults those of the desktop's settings.
    const struct {
        const char* key;
        const char* defaultValue;
        std::vector<std::string> ends;  // the first and last value
    } expected[] = {
        {"bax_combination", "random", {"random", "fixed"}},
        {"bax_digit_1", "0", {"0", "9"}},
        {"bax_digit_4", "0", {"0", "9"}},
        {"bax_show_click", "0", {"0", "1"}},
        {"bax_show_selected", "0", {"0", "1"}},
        {"bax_hold", "0", {"0", "1"}},
        {"bax_volume", "100", {"0", "100"}},
    };
    for (const auto& e : expected) {
        const auto found = std::find_if(front.declaredOptions.begin(), front.declaredOptions.end(),
                                        [&](const auto& o) { return o.key == e.key; });
        ASSERT_NE(found, front.declaredOptions.end()) << e.key;
        EXPECT_EQ(found->defaultValue, e.defaultValue) << e.key;
        EXPECT_EQ(found->values.front(), e.ends.front()) << e.key;
        EXPECT_EQ(found->values.back(), e.ends.back()) << e.key;
        EXPECT_LT(found->values.size(), static_cast<std::size_t>(RETRO_NUM_CORE_OPTION_VALUES_MAX)) << e.key;
    }
    // The digits are of no use while the combination is at random.
    EXPECT_FALSE(front.shownOptions["bax_digit_1"]);
    EXPECT_EQ(front.misuse, std::vector<std::string>{});
}

TEST(LibretroCore, TheInfoFileSaysWhatTheCoreDoes) {
    std::ifstream file(BAX_LIBRETRO_INFO);
    std::stringstream text;
    text << file.rdbuf();
    for (const char* line :
         {"supports_no_game = \"true\"", "license = \"GPL-2.0-or-later\"", "savestate = \"true\"",
          "corename = \"bax\"", ("display_version = \"" BAX_VERSION "\"")})
        EXPECT_NE(text.str().find(line), std::string::npos) << "no line " << line;
    TestFrontend front;
    EXPECT_GT(front.Serialize().size(), 0u) << "the info file says save states work";
}

TEST(LibretroCore, TheCombination1234OpensWithSevenPresses) {
    TestFrontend front(Combination("1234"));
    // The title, its brackets three steps in: 1500 of the 3983 reads.
    EXPECT_TRUE(front.RunUntil([&] { return front.picture == Doc("title"); }, 120));
    EXPECT_NEAR(front.frames, 1500.0 / 3983 * 120, 2) << "the title goes by frames";
    const int title = front.frames;

    front.RunUntil([&] { return front.picture == Doc("lock"); }, 200);
    EXPECT_EQ(front.picture, Doc("lock"));
    EXPECT_NEAR(front.frames, 120, 2) << "2 s of the title are 120 frames";
    EXPECT_GT(front.frames, title);

    Open(front);
    EXPECT_EQ(front.picture, Doc("opened"));
    const int opened = front.frames;
    EXPECT_FALSE(front.shutdown);
    // The opened lock stays while the machine counts to 1000, a second:
    // then the run ends, and with it the content.
    EXPECT_TRUE(front.RunUntil([&] { return front.shutdown; }, 200));
    EXPECT_NEAR(front.shutdownFrame - opened, 60, 8);
    EXPECT_EQ(front.picture, Doc("opened")) << "the last frame is the opened lock";
    // A lock set by the command line keeps quiet.
    EXPECT_TRUE(Bursts(front.sound).empty());
    EXPECT_EQ(front.sound.size(), static_cast<std::size_t>(front.frames) * kRate / kFps);
    EXPECT_FALSE(front.channelsDiffer);
    EXPECT_EQ(front.misuse, std::vector<std::string>{});
}

// With "Speak the dials", the host core's words reach the frontend as its
// messages, which RetroArch's accessibility mode speaks; Y asks for all four.
TEST(LibretroCore, TheSpokenDialsAreTheFrontendsMessages) {
    TestFrontend front(Combination("1234", {{"bax_speak", "1"}}));
    UntilLock(front);
    front.Run(5);
    front.Tap(RETRO_DEVICE_ID_JOYPAD_Y);
    Open(front);
    front.RunUntil([&] { return front.shutdown; }, 200);
    std::vector<std::string> said;
    for (const std::string& message : front.messages)
        if (!message.starts_with("bax:")) said.push_back(message);
    EXPECT_EQ(said, (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "Dials 2 3 4 5, dial 1 picked",
                                              "1", "Dial 2, 3", "2", "Dial 3, 4", "3", "Dial 4, 5", "Open"}));
}

TEST(LibretroCore, APictureComesOnlyWhenTheScreenChanged) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    front.Run(10);
    const int whole = front.wholeFrames;
    front.Run(100);
    EXPECT_EQ(front.wholeFrames, whole) << "the player thinks: each frame a dupe";
    front.Tap(kRight);
    EXPECT_EQ(front.wholeFrames, whole) << "selecting a dial changes nothing on the machine's screen";
    front.Tap(kUp);
    EXPECT_EQ(front.wholeFrames, whole + 1) << "a turn is one new picture";
}

TEST(LibretroCore, TheTitleAndATurnThatClicksSoundTheClick) {
    TestFrontend front;  // a lock at random, which clicks
    UntilLock(front);
    // Eight steps of the title's brackets, a click each.
    std::vector<Burst> bursts = Bursts(front.sound);
    ASSERT_EQ(bursts.size(), 16u);
    for (std::size_t i = 0; i < bursts.size(); i += 2)
        ExpectClick(bursts, i, "the title's click " + std::to_string(i / 2));

    // Turned through all ten digits, a dial falls in step with each other
    // dial once: one to three of the turns click, each exactly once.
    int clicks = 0;
    for (int turn = 0; turn < 10; ++turn) {
        const std::size_t from = front.sound.size();
        front.Tap(kUp, 2, 28);
        const std::vector<Burst> heard = Bursts(front.sound, from);
        if (heard.empty()) continue;
        ++clicks;
        ASSERT_EQ(heard.size(), 2u) << "turn " << turn;
        ExpectClick(heard, 0, "turn " + std::to_string(turn));
        // The click starts in the frame the turn came in.
        EXPECT_LT(heard[0].start - from, static_cast<std::size_t>(kRate / kFps));
    }
    EXPECT_GE(clicks, 1);
    EXPECT_LE(clicks, 3);
}

TEST(LibretroCore, TheVolumeScalesTheClick) {
    const struct {
        const char* volume;
        int peak;
    } cases[] = {{"100", 6000},
                 {"50", 3000},
                 {"0", 0},
                 // None of the option's values, which the frontend's menu shows as
                 // the default: the run takes the default too.
                 {"101", 6000},
                 {"-1", 6000},
                 {"loud", 6000},
                 {"", 6000},
                 {"50 ", 6000}};
    for (const auto& c : cases) {
        TestFrontend front(Options{{"bax_volume", c.volume}});
        front.Run(30);
        int peak = 0;
        for (std::int16_t s : front.sound) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_EQ(peak, c.peak) << "volume " << c.volume;
    }
}

TEST(LibretroCore, AHeldDirectionRepeatsAsTheHostCoreRepeats) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    front.Run(5);
    const int before = front.wholeFrames;
    // Held for a second: the turn, then after half a second thirty a second.
    front.Hold(1u << kUp);
    front.Run(kFps);
    front.Hold(0);
    const int turns = front.wholeFrames - before;
    EXPECT_NEAR(turns, 1 + 15, 1);
    front.Run(kFps);
    EXPECT_EQ(front.wholeFrames - before, turns) << "letting go stops it";
}

TEST(LibretroCore, TheKeyboardGivesTheCursorKeys) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    const unsigned keys[] = {RETROK_DOWN, RETROK_RIGHT, RETROK_DOWN, RETROK_RIGHT, RETROK_DOWN, RETROK_RIGHT};
    for (unsigned key : keys) {
        front.Key(true, key);
        front.Run(2);
        // A frontend may send a held key's downs again: no more turns.
        front.Key(true, key);
        front.Run(2);
        front.Key(false, key);
        front.Run(2);
    }
    // The last turn on the keyboard and the d-pad at once, as a frontend
    // whose keyboard is also the joypad sends it: one turn, not two.
    const int before = front.wholeFrames;
    front.Key(true, RETROK_DOWN);
    front.Hold(1u << kDown);
    front.Run(2);
    front.Key(false, RETROK_DOWN);
    front.Hold(0);
    front.Run(2);
    EXPECT_EQ(front.wholeFrames - before, 1);
    EXPECT_EQ(front.picture, Doc("opened"));
}

TEST(LibretroCore, AFrontendWithoutBitmasksGivesTheButtonsOneByOne) {
    TestFrontend::noBitmasks = true;
    {
        TestFrontend front(Combination("1234"));
        UntilLock(front);
        Open(front);
        EXPECT_EQ(front.picture, Doc("opened"));
    }
    TestFrontend::noBitmasks = false;
}

TEST(LibretroCore, WithTheHoldTheOpenedLockWaitsForAButton) {
    TestFrontend front(Combination("1234", {{"bax_hold", "1"}}));
    UntilLock(front);
    Open(front);
    front.Run(10 * kFps);
    EXPECT_FALSE(front.shutdown) << "held for ten seconds and more";
    EXPECT_EQ(front.picture, Doc("opened"));
    front.Tap(kA);
    EXPECT_TRUE(front.shutdown);
}

TEST(LibretroCore, TheAssistsFollowTheirOptionsWhileItRuns) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    front.Run(5);
    front.SetOption("bax_show_selected", "1");
    front.Run(2);
    EXPECT_NE(front.picture, Doc("lock")) << "the mark under the selected dial";
    front.SetOption("bax_show_selected", "0");
    front.Run(2);
    EXPECT_EQ(front.picture, Doc("lock"));
    // The combination is the run's: a new one waits for the next run.
    front.SetOption("bax_digit_1", "5");
    front.Run(2);
    ASSERT_FALSE(front.messages.empty());
    EXPECT_NE(front.messages.back().find("next run"), std::string::npos);
    EXPECT_TRUE(front.shownOptions["bax_digit_1"]);
}

// The kind of frontend the next TestFrontend is, while this lives.
struct FrontendKind {
    FrontendKind(unsigned optionsVersion, std::set<unsigned> refused) {
        TestFrontend::optionsVersion = optionsVersion;
        TestFrontend::refused = std::move(refused);
    }
    ~FrontendKind() {
        TestFrontend::optionsVersion = 2;
        TestFrontend::refused.clear();
    }
    FrontendKind(const FrontendKind&) = delete;
    FrontendKind& operator=(const FrontendKind&) = delete;
};

// The frontend's language, as RETRO_ENVIRONMENT_GET_LANGUAGE answers it,
// for as long as it stands.
struct FrontendLanguage {
    explicit FrontendLanguage(int language) { TestFrontend::language = language; }
    ~FrontendLanguage() { TestFrontend::language = -1; }
    FrontendLanguage(const FrontendLanguage&) = delete;
    FrontendLanguage& operator=(const FrontendLanguage&) = delete;
};

const TestFrontend::Option& Declared(const TestFrontend& front, const std::string& key) {
    static const TestFrontend::Option none;
    for (const TestFrontend::Option& option : front.declaredOptions)
        if (option.key == key) return option;
    ADD_FAILURE() << "no option " << key;
    return none;
}

std::vector<std::string> SaidIn(TestFrontend& front) {
    UntilLock(front);
    front.Run(5);
    Open(front);
    front.RunUntil([&] { return front.shutdown; }, 200);
    std::vector<std::string> said;
    for (const std::string& message : front.messages)
        if (!message.starts_with("bax:")) said.push_back(message);
    return said;
}

// A frontend in Japanese gets the menu's labels, values and help in
// Japanese, in every form of the options, and the dials spoken in
// Japanese; the core's own language option outweighs the frontend's for
// the words, and a language the catalogue lacks is English.
TEST(LibretroCore, TheFrontendsLanguageOrTheLanguageOptionSpeaks) {
    const std::vector<std::string> english = {
        "Dials 2 3 4 5, dial 1 picked", "1", "Dial 2, 3", "2", "Dial 3, 4", "3", "Dial 4, 5", "Open"};
    const std::vector<std::string> japanese = {"ダイヤル 2 3 4 5、ダイヤル1を選択",
                                               "1",
                                               "ダイヤル2、3",
                                               "2",
                                               "ダイヤル3、4",
                                               "3",
                                               "ダイヤル4、5",
                                               "開きました"};
    const struct {
        const char* what;
        int frontend;        // its language, -1 for none told
        const char* option;  // bax_language
        bool japaneseMenu;
        std::vector<std::string> said;
    } cases[] = {
        {"a frontend that tells no language", -1, "auto", false, english},
        {"a frontend in English", RETRO_LANGUAGE_ENGLISH, "auto", false, english},
        {"a frontend in Japanese", RETRO_LANGUAGE_JAPANESE, "auto", true, japanese},
        {"a frontend in a language the core does not know", RETRO_LANGUAGE_LAST, "auto", false, english},
        {"a frontend in Japanese, the option English", RETRO_LANGUAGE_JAPANESE, "en", true, english},
        {"a frontend in English, the option Japanese", RETRO_LANGUAGE_ENGLISH, "ja", false, japanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrontendLanguage language(c.frontend);
        TestFrontend front(Combination("1234", {{"bax_speak", "1"}, {"bax_language", c.option}}));
        const TestFrontend::Option& speak = Declared(front, "bax_speak");
        EXPECT_EQ(speak.label, c.japaneseMenu ? "ダイヤルを読み上げる" : "Speak the dials");
        const std::vector<std::string> onOff =
            c.japaneseMenu ? std::vector<std::string>{"オフ", "オン"} : std::vector<std::string>{"Off", "On"};
        EXPECT_EQ(speak.valueLabels, onOff);
        EXPECT_EQ(Declared(front, "bax_digit_1").label,
                  c.japaneseMenu ? "組み合わせ番号：1桁目" : "Combination: First digit");
        // The frontend's first, then each language by its own name, whatever the menu's.
        const TestFrontend::Option& languages = Declared(front, "bax_language");
        ASSERT_GE(languages.values.size(), 3u);
        EXPECT_EQ(languages.values[0], "auto");
        EXPECT_EQ(languages.defaultValue, "auto");
        EXPECT_EQ(languages.values[1], "en");
        EXPECT_EQ(languages.valueLabels[1], "English");
        const auto ja = std::find(languages.values.begin(), languages.values.end(), "ja");
        ASSERT_NE(ja, languages.values.end());
        EXPECT_EQ(languages.valueLabels[static_cast<std::size_t>(ja - languages.values.begin())], "日本語");
        EXPECT_EQ(SaidIn(front), c.said);
        EXPECT_EQ(front.misuse, std::vector<std::string>{});
    }
    // The older forms of the options in Japanese too.
    for (unsigned version : {1u, 0u}) {
        SCOPED_TRACE(version);
        const FrontendKind kind(version, {});
        const FrontendLanguage language(RETRO_LANGUAGE_JAPANESE);
        TestFrontend front(Options{}, false);
        EXPECT_EQ(Declared(front, "bax_hold").label, "開いた錠前をそのまま残す");
    }
}

TEST(LibretroCore, EveryFrontendGetsTheOptionsInTheFormItTakes) {
    // The options as a frontend of the newest interface gets them.
    std::vector<TestFrontend::Option> newest;
    {
        TestFrontend front(Options{}, false);
        ASSERT_EQ(front.optionsCommand, static_cast<unsigned>(RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2));
        newest = front.declaredOptions;
    }
    ASSERT_FALSE(newest.empty());
    const struct {
        const char* frontend;
        unsigned version;
        std::set<unsigned> refused;
        unsigned command;  // what the options came with
    } cases[] = {
        {"version 2", 2, {}, RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2},
        {"version 2, refusing the options of version 2",
         2,
         {RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2},
         RETRO_ENVIRONMENT_SET_CORE_OPTIONS},
        {"version 1", 1, {}, RETRO_ENVIRONMENT_SET_CORE_OPTIONS},
        {"version 1, refusing them",
         1,
         {RETRO_ENVIRONMENT_SET_CORE_OPTIONS},
         RETRO_ENVIRONMENT_SET_VARIABLES},
        {"version 0", 0, {}, RETRO_ENVIRONMENT_SET_VARIABLES},
    };
    for (const auto& c : cases) {
        const FrontendKind kind(c.version, c.refused);
        TestFrontend front(Combination("1234", {{"bax_show_selected", "1"}}));
        EXPECT_EQ(front.optionsCommand, c.command) << c.frontend;
        // The same keys, values and defaults in every form; categories only in the newest.
        ASSERT_EQ(front.declaredOptions.size(), newest.size()) << c.frontend;
        for (std::size_t i = 0; i < newest.size(); ++i) {
            const TestFrontend::Option& option = front.declaredOptions[i];
            EXPECT_EQ(option.key, newest[i].key) << c.frontend;
            EXPECT_EQ(option.defaultValue, newest[i].defaultValue) << c.frontend << ", " << option.key;
            // The legacy form names its default by putting it first.
            std::vector<std::string> values = newest[i].values;
            if (c.command == RETRO_ENVIRONMENT_SET_VARIABLES) {
                const auto first = std::find(values.begin(), values.end(), newest[i].defaultValue);
                std::rotate(values.begin(), first, first + 1);
            }
            EXPECT_EQ(option.values, values) << c.frontend << ", " << option.key;
            if (c.command != RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2) {
                EXPECT_EQ(option.category, "") << c.frontend;
            }
        }
        // And the run takes them: the combination and an assist.
        UntilLock(front);
        front.Run(5);
        EXPECT_NE(front.picture, Doc("lock")) << c.frontend << ": the mark under the selected dial";
        front.SetOption("bax_show_selected", "0");
        Open(front);
        EXPECT_EQ(front.picture, Doc("opened")) << c.frontend;
        EXPECT_EQ(front.misuse, std::vector<std::string>{}) << c.frontend;
    }
}

// RetroArch runs no frame while its menu is open: the digits' options come
// and go through the core's update-display callback as the combination is
// switched there.
TEST(LibretroCore, TheDigitsComeAndGoWhileTheMenuIsOpen) {
    const auto digitsShown = [](TestFrontend& front) {
        std::vector<bool> shown;
        for (int digit = 1; digit <= 4; ++digit)
            shown.push_back(front.shownOptions["bax_digit_" + std::to_string(digit)]);
        return shown;
    };
    const std::vector<bool> none(4, false), all(4, true);
    TestFrontend front;
    EXPECT_EQ(front.updateDisplayFrom, "retro_set_environment") << "where the callback must be given";
    front.Run(10);
    EXPECT_EQ(digitsShown(front), none);

    const struct {
        const char* key;
        const char* value;
        bool changed;  // what the callback says
        std::vector<bool> shown;
    } steps[] = {
        {"bax_combination", "fixed", true, all},
        {"bax_digit_1", "7", false, all},
        {"bax_combination", "random", true, none},
        {"bax_combination", "random", false, none},
        // A value that is none of the option's is its default, at random.
        {"bax_combination", "fixed", true, all},
        {"bax_combination", "Fixed", true, none},
    };
    for (const auto& step : steps) {
        front.SetOption(step.key, step.value);
        EXPECT_EQ(front.UpdateDisplay(), step.changed) << step.key << " = " << step.value;
        EXPECT_EQ(digitsShown(front), step.shown) << step.key << " = " << step.value;
    }
    EXPECT_EQ(front.frames, 10) << "all of it with no frame run";
    EXPECT_EQ(front.misuse, std::vector<std::string>{});
}

// An option's value the frontend holds that is none of the option's values
// (from an older core, or a hand-edited options file) is its default, as
// the frontend's menu shows it: the run plays as with the default.
TEST(LibretroCore, AValueNoneOfTheOptionsValuesPlaysAsItsDefault) {
    struct Played {
        std::vector<Pixels> pictures;
        bool shutdown;
        std::vector<std::string> messages;
        std::map<std::string, bool> shown;
    };
    const auto play = [](const Options& options) {
        TestFrontend front(options);
        Played played;
        UntilLock(front);
        played.pictures.push_back(front.picture);
        for (unsigned button : {kUp, kRight, kDown, kRight, kRight}) {
            front.Tap(button, 2, 20);
            played.pictures.push_back(front.picture);
        }
        Open(front);
        front.Run(120);
        played.pictures.push_back(front.picture);
        played.shutdown = front.shutdown;
        played.messages = front.messages;
        played.shown = front.shownOptions;
        return played;
    };
    const struct {
        const char* key;
        const char* bad;
        const char* defaultValue;
    } cases[] = {
        {"bax_digit_2", "x", "0"},         {"bax_digit_3", "10", "0"},   {"bax_digit_4", "", "0"},
        {"bax_show_selected", "yes", "0"}, {"bax_show_click", "2", "0"}, {"bax_hold", "true", "0"},
        {"bax_speak", "on", "0"},
    };
    for (const auto& c : cases) {
        const Played bad = play(Combination("1234", {{c.key, c.bad}}));
        const Played good = play(Combination("1234", {{c.key, c.defaultValue}}));
        const std::string what = std::string(c.key) + " = \"" + c.bad + '"';
        for (std::size_t i = 0; i < good.pictures.size(); ++i)
            EXPECT_TRUE(bad.pictures[i] == good.pictures[i]) << what << ": picture " << i << " differs";
        EXPECT_EQ(bad.shutdown, good.shutdown) << what;
        EXPECT_EQ(bad.messages, good.messages) << what;
        EXPECT_EQ(bad.shown, good.shown) << what;
    }
    // The combination's own: at random, whose lock clicks in the title and
    // whose digits are hidden.
    TestFrontend front(Combination("1234", {{"bax_combination", "FIXED"}}));
    UntilLock(front);
    EXPECT_EQ(Bursts(front.sound).size(), 16u) << "the title's eight clicks";
    EXPECT_FALSE(front.shownOptions["bax_digit_1"]);
}

TEST(LibretroCore, ResetStartsANewRun) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    front.Tap(kDown);
    EXPECT_NE(front.picture, Doc("lock"));
    front.Reset();
    const int start = front.frames;
    EXPECT_TRUE(front.RunUntil([&] { return front.picture == Doc("title"); }, 120));
    EXPECT_NEAR(front.frames - start, 1500.0 / 3983 * 120, 2) << "the title from its start";
    UntilLock(front);
    EXPECT_EQ(front.picture, Doc("lock")) << "the dials as a fresh run sets them";
    Open(front);
    EXPECT_EQ(front.picture, Doc("opened"));
}

TEST(LibretroCore, UnloadingInAnyPhaseEndsTheRunAndTheCoreLoadsAgain) {
    const struct {
        const char* phase;
        Options options;
        int frames;  // before the lock stands
        bool open;   // then the seven presses
        int after;   // and frames after them
        bool unloadGameFirst;
    } cases[] = {
        {"the title", Combination("1234"), 30, false, 0, true},
        {"the dial loop", Combination("1234"), 200, false, 0, true},
        {"the opening", Combination("1234"), 200, true, 20, true},
        {"the held opened lock", Combination("1234", {{"bax_hold", "1"}}), 200, true, 200, true},
        {"a random lock's title, the core ended without unloading", {}, 60, false, 0, false},
        {"the end of the run", Combination("1234"), 200, true, 120, true},
    };
    for (const auto& c : cases) {
        {
            TestFrontend front(c.options);
            front.Run(c.frames);
            if (c.open) Open(front);
            front.Run(c.after);
            if (c.unloadGameFirst) front.UnloadGame();
        }
        if (loader::Loaded(CorePath())) {
            // The instrumented build keeps every library loaded (tests/sanitize).
            EXPECT_TRUE(BAX_KEEPS_LIBRARIES) << c.phase << ": the core is still loaded after it was closed";
        }
        // Loaded again, it starts afresh.
        TestFrontend again(Combination("1234"));
        EXPECT_TRUE(again.RunUntil([&] { return again.picture == Doc("title"); }, 120)) << c.phase;
        UntilLock(again);
        EXPECT_EQ(again.picture, Doc("lock")) << c.phase;
        EXPECT_EQ(again.misuse, std::vector<std::string>{}) << c.phase;
    }
}

TEST(LibretroCore, ASaveStatePlaysTheRunAgainToItsFrame) {
    TestFrontend front;  // at random, so that the clicks and the seed count too
    front.Run(50);
    bool ok = false;
    const std::vector<std::uint8_t> inTitle = front.Serialize(&ok);
    ASSERT_TRUE(ok);
    UntilLock(front);
    front.Tap(kUp);
    front.Tap(kRight);
    const std::vector<std::uint8_t> inDials = front.Serialize(&ok);
    ASSERT_TRUE(ok);

    // What follows the state, recorded once.
    auto play = [&] {
        const std::size_t from = front.sound.size();
        std::vector<Pixels> pictures;
        for (unsigned button : {kUp, kUp, kLeft, kDown, kUp, kUp, kUp}) {
            front.Tap(button, 2, 20);
            pictures.push_back(front.picture);
        }
        return std::make_pair(
            pictures,
            std::vector<std::int16_t>(front.sound.begin() + static_cast<long>(from), front.sound.end()));
    };
    const auto first = play();
    // Other input meanwhile, then the state: the same frames and sound again.
    front.Tap(kDown);
    front.Tap(kLeft);
    ASSERT_TRUE(front.Unserialize(inDials));
    EXPECT_EQ(play(), first);

    // A state from the title: the title goes on from where it was.
    ASSERT_TRUE(front.Unserialize(inTitle));
    const std::size_t from = front.sound.size();
    UntilLock(front);
    EXPECT_EQ(Bursts(front.sound, from).size(), 16u - 2 * 4)
        << "the four clicks of the title after its 50th frame";
    EXPECT_EQ(front.misuse, std::vector<std::string>{});

    // Anything else is no state: the run goes on.
    std::vector<std::uint8_t> junk(inDials.size(), 0x55);
    EXPECT_FALSE(front.Unserialize(junk));
    std::vector<std::uint8_t> cut(inDials.begin(), inDials.begin() + 20);
    EXPECT_FALSE(front.Unserialize(cut));
}

TEST(LibretroCore, ARunWithMoreInputThanAStateHoldsSaysSo) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    bool ok = true;
    // Left and right move the selection only, a change of the buttons a frame.
    for (int i = 0; i < 8000 && ok; ++i) {
        front.Tap(i % 2 == 0 ? kLeft : kRight, 1, 1);
        if (i % 1000 == 999) front.Serialize(&ok);
    }
    EXPECT_FALSE(ok) << "16000 changes of the buttons do not fit";
    EXPECT_FALSE(front.shutdown);
    EXPECT_FALSE(front.log.empty());
}

TEST(LibretroCore, AFailureOfTheMachineShowsItsReportAndEndsTheContent) {
    // No memory for the title's picture buffer, 3983 32-bit values.
    RefuseNextAllocation(3983 * sizeof(std::int32_t));
    testing::internal::CaptureStderr();
    TestFrontend front;
    front.Run(5);
    const std::string said = testing::internal::GetCapturedStderr();
    RefuseNextAllocation(0);
    EXPECT_TRUE(front.shutdown);
    EXPECT_EQ(front.shutdownFrame, 1) << "in the first frame, whose picture the title was to be";
    EXPECT_EQ(front.messages, std::vector<std::string>{"メモリが足りません(ERR=7)"});
    EXPECT_EQ(said, "メモリが足りません(ERR=7)\n") << "and on stderr, as on the desktop";
}

}  // namespace
