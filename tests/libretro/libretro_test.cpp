// SPDX-License-Identifier: GPL-2.0-or-later
// The core as a frontend plays it: loaded with dlopen by the tests' own
// frontend and run frame by frame, as fast as the test can, with scripted
// joypad and keyboard input. All of its time is frames, so every figure
// below is a count of frames or samples, never of seconds on a clock.
#include "core_play.h"

#include "core_library.h"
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
    // RetroArch's Core Information shows each note a line, and its RGUI menu
    // (4:3, as it starts) 45 columns of one before it cuts it short.
    const std::string all = text.str();
    const auto at = all.find("\nnotes = \"");
    ASSERT_NE(at, std::string::npos);
    std::stringstream notes(all.substr(at + 10, all.find('"', at + 10) - at - 10));
    int count = 0;
    for (std::string note; std::getline(notes, note, '|'); ++count) EXPECT_LE(note.size(), 44u) << note;
    EXPECT_GE(count, 3);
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
    EXPECT_FALSE(EndTold(front));
    // The opened lock stays while the machine counts to 1000, a second:
    // then the run ends. The opened lock stays, with the turns and the time,
    // and the content goes on, as on the page, until the player closes it.
    EXPECT_TRUE(front.RunUntil([&] { return EndTold(front); }, 200));
    EXPECT_NEAR(front.frames - opened, 60, 8);
    EXPECT_EQ(front.messages.back(), "The lock is open: 4 turns in 0.6 s. Start plays again.");
    front.Run(10 * kFps);
    EXPECT_EQ(front.picture, Doc("opened")) << "the last frame is the opened lock";
    EXPECT_EQ(front.status, front.messages.back()) << "the turns and the time stay on the screen with it";
    EXPECT_FALSE(front.shutdown);
    // A lock set by the command line keeps quiet.
    EXPECT_TRUE(Bursts(front.sound).empty());
    EXPECT_EQ(front.sound.size(), static_cast<std::size_t>(front.frames) * kRate / kFps);
    EXPECT_FALSE(front.channelsDiffer);
    // Start plays again, in the same core: the title, the lock, the opening.
    front.Tap(RETRO_DEVICE_ID_JOYPAD_START);
    EXPECT_EQ(front.status, "");
    EXPECT_TRUE(front.RunUntil([&] { return front.picture == Doc("title"); }, 120));
    UntilLock(front);
    Open(front);
    EXPECT_EQ(front.picture, Doc("opened"));
    // And the keyboard's Return, once this run too has ended.
    front.Run(2);
    front.Key(true, RETROK_RETURN);
    front.Run(2);
    EXPECT_NE(front.picture, Doc("title")) << "the end not yet come";
    front.Key(false, RETROK_RETURN);
    EXPECT_TRUE(front.RunUntil([&] { return EndTold(front) && front.status != ""; }, 200));
    front.Key(true, RETROK_RETURN);
    front.Key(false, RETROK_RETURN);
    EXPECT_TRUE(front.RunUntil([&] { return front.picture == Doc("title"); }, 120));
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
    // The end is told as the dials are: RetroArch speaks it too.
    EXPECT_EQ(said, (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "Dials 2 3 4 5, dial 1 picked",
                                              "1", "Dial 2, 3", "2", "Dial 3, 4", "3", "Dial 4, 5", "Open",
                                              "The lock is open: 4 turns in 0.6 s. Start plays again."}));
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

// The volume changed in the menu while a click sounds is heard from the
// very next frame: each of the title's first clicks turned to another
// volume in the frame it began, the next frame (which always holds some of
// its tones) at that volume; then back to full for the next click.
TEST(LibretroCore, AVolumeChangedWhileItRunsIsHeardAtOnce) {
    TestFrontend front;  // a lock at random: the title clicks
    const auto lastFrame = [&] {
        return std::vector<std::int16_t>(front.sound.end() - front.samplesInLastFrame, front.sound.end());
    };
    const auto silent = [](const std::vector<std::int16_t>& samples) {
        return std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; });
    };
    for (const auto& [volume, height] : {std::pair{"50", 3000}, {"0", 0}, {"25", 1500}}) {
        // The frame a click begins in.
        bool quiet = silent(lastFrame());
        ASSERT_TRUE(front.RunUntil(
            [&] {
                const bool began = quiet && !silent(lastFrame());
                quiet = silent(lastFrame());
                return began;
            },
            120))
            << "no click began before volume " << volume;
        front.SetOption("bax_volume", volume);
        front.Run();
        std::set<int> heights;
        for (std::int16_t s : lastFrame()) heights.insert(std::abs(static_cast<int>(s)));
        heights.erase(0);
        EXPECT_EQ(heights, height ? std::set<int>{height} : std::set<int>{})
            << "the frame after volume " << volume;
        front.SetOption("bax_volume", "100");
        front.Run();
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

// The keyboard's other keys reach the game as the desktop's do: the space
// bar repeats the spoken dials, and a letter or a digit is a key the game
// reads, which starts the run's clock as the first key does (the time the
// end tells is from the first key the game read).
TEST(LibretroCore, TheKeyboardsLettersDigitsAndSpaceReachTheGame) {
    const auto endAfter = [](unsigned key) {
        TestFrontend front(Combination("1234", {{"bax_speak", "1"}}));
        UntilLock(front);
        front.Run(5);
        const std::size_t told = front.messages.size();
        front.Key(true, key);
        front.Run(2);
        front.Key(false, key);
        front.Run(10 * kFps);
        const std::vector<std::string> said(front.messages.begin() + static_cast<long>(told),
                                            front.messages.end());
        Open(front);
        front.RunUntil([&] { return EndTold(front); }, 200);
        return std::make_pair(said, front.messages.back());
    };
    const auto [nothing, untyped] = endAfter(RETROK_F12);  // the host's screenshot key, never the game's
    EXPECT_EQ(untyped, "The lock is open: 4 turns in 0.6 s. Start plays again.");
    EXPECT_TRUE(nothing.empty());
    for (const unsigned key : {RETROK_a, RETROK_q, RETROK_z, RETROK_0, RETROK_5, RETROK_KP7, RETROK_SPACE}) {
        const auto [said, end] = endAfter(key);
        EXPECT_EQ(end, "The lock is open: 4 turns in 10.6 s. Start plays again.") << "key " << key;
        if (key == RETROK_SPACE) {
            EXPECT_EQ(said, std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked"});
        } else {
            EXPECT_TRUE(said.empty()) << "key " << key;
        }
    }
}

// The keyboard's queue takes a frame's keys at most, and none while no game
// runs: a flood, or keys typed with the game unloaded, never pile up.
TEST(LibretroCore, TheKeyboardsQueueIsBoundedBeforeAndDuringARun) {
    TestFrontend front(Combination("1234", {{"bax_speak", "1"}}));
    front.UnloadGame();
    for (int i = 0; i < 1000; ++i) {
        front.Key(true, RETROK_RIGHT);
        front.Key(false, RETROK_RIGHT);
    }
    front.LoadGame();
    UntilLock(front);
    front.Run(5);
    front.Key(true, RETROK_SPACE);
    front.Key(false, RETROK_SPACE);
    front.Run(2);
    EXPECT_EQ(front.messages.back(), "Dials 2 3 4 5, dial 1 picked") << "no key from before the run";
    // A thousand turns in one frame: the frame takes its 32 events, 16 turns.
    for (int i = 0; i < 1000; ++i) {
        front.Key(true, RETROK_UP);
        front.Key(false, RETROK_UP);
    }
    front.Run(30);
    front.Key(true, RETROK_SPACE);
    front.Key(false, RETROK_SPACE);
    front.Run(2);
    EXPECT_EQ(front.messages.back(), "Dials 8 3 4 5, dial 1 picked");
}

// With Speak the dials, RetroArch must speak the core's messages: its own
// Accessibility setting, off at first, and on Debian the espeak command.
TEST(LibretroCore, WhatSpeakingNeedsIsToldOnce) {
    const auto needs = [](const TestFrontend& front) {
        return std::count_if(front.messages.begin(), front.messages.end(), [](const std::string& m) {
            return m.find("Accessibility") != std::string::npos &&
                   m.find("espeak-ng-espeak") != std::string::npos;
        });
    };
    {
        TestFrontend front;
        front.Run(200);
        EXPECT_EQ(needs(front), 0) << "not asked for";
        front.SetOption("bax_speak", "1");
        front.Run(2);
        front.SetOption("bax_speak", "0");
        front.Run(2);
        front.SetOption("bax_speak", "1");
        front.Reset();
        front.Run(2);
        EXPECT_EQ(needs(front), 1);
    }
    TestFrontend front(Options{{"bax_speak", "1"}});
    EXPECT_EQ(needs(front), 1) << "from the start";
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

TEST(LibretroCore, AKeyLetGoAmidAFloodOfKeysIsLetGo) {
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    front.Key(true, RETROK_DOWN);
    front.Run(2);
    // More keys in one frame than a frame takes, then the key let go.
    for (int i = 0; i < 40; ++i) front.Key(true, RETROK_a);
    front.Key(false, RETROK_DOWN);
    front.Run(2);
    const int before = front.wholeFrames;
    front.Run(2 * kFps);
    EXPECT_EQ(front.wholeFrames, before) << "the key let go went on turning its dial";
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
    EXPECT_FALSE(EndTold(front)) << "held for ten seconds and more";
    EXPECT_EQ(front.picture, Doc("opened"));
    // A is the answer, and the run ends; the same press is no second answer,
    // to the end's play again: that takes another.
    front.Tap(kA, 2, 60);
    EXPECT_TRUE(EndTold(front));
    EXPECT_EQ(front.picture, Doc("opened"));
    front.Tap(kA);
    EXPECT_TRUE(front.RunUntil([&] { return front.picture == Doc("title"); }, 120)) << "A plays again";
    EXPECT_FALSE(front.shutdown);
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
    const std::vector<std::string> english = {"Dials 2 3 4 5, dial 1 picked",
                                              "1",
                                              "Dial 2, 3",
                                              "2",
                                              "Dial 3, 4",
                                              "3",
                                              "Dial 4, 5",
                                              "Open",
                                              "The lock is open: 4 turns in 0.6 s. Start plays again."};
    const std::vector<std::string> japanese = {
        "ダイヤル 2 3 4 5、ダイヤル1を選択",
        "1",
        "ダイヤル2、3",
        "2",
        "ダイヤル3、4",
        "3",
        "ダイヤル4、5",
        "開きました",
        "4回、0.6秒で錠前が開きました。スタートボタンでもう一度遊べます。"};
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
    // An end unlike the lock's opening: the log says the run failed, with
    // the machine's status, and no button plays again.
    EXPECT_NE(std::find(front.log.begin(), front.log.end(),
                        "bax: the machine stopped the run with an error (status 1); the content ends\n"),
              front.log.end());
    EXPECT_FALSE(EndTold(front));
    front.Tap(RETRO_DEVICE_ID_JOYPAD_START, 2, 120);
    EXPECT_EQ(std::count_if(front.picture.begin(), front.picture.end(), [](auto p) { return p != 0; }), 0)
        << "no new title";
}

}  // namespace
