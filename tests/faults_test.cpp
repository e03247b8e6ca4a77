// SPDX-License-Identifier: GPL-2.0-or-later
// Faults: services that refuse, a title whose DATA runs out or is malformed,
// floods of keys with every modifier, and command lines of any shape. The run
// must end with its one-line report or go on as if nothing happened.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "host/core/key_table.h"
#include "host/desktop/sdl_keys.h"
#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/end.h"
#include "pc98/keyboard.h"
#include "pc98/random.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "pc98/tones.h"
#include "support/test_host.h"

#include <array>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using pc98::Error;

// The machine's reports, in its BASIC's words and numbers.
std::string Report(Error error) {
    switch (error) {
        case Error::SyntaxError: return "文法が正しくありません(ERR=2)\n";
        case Error::OutOfData: return "DATAが足りません(ERR=4)\n";
        case Error::IllegalFunctionCall: return "関数の呼び出しが正しくありません(ERR=5)\n";
        case Error::Overflow: return "オーバーフローしました(ERR=6)\n";
        case Error::OutOfMemory: return "メモリが足りません(ERR=7)\n";
    }
    return "no such error";
}

// Reads a table's values until the run ends.
void ReadAll(const char* table) {
    pc98::RestoreData(table);
    for (;;) ReadDataValue();
}

struct Ending {
    int status = -1;
    std::string stderrText;
};

Ending RunCapturing(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    Ending ending;
    ending.status = RunUntilEnd(body);
    ending.stderrText = testing::internal::GetCapturedStderr();
    return ending;
}

// --- Services that refuse --------------------------------------------------

TEST(FailingService, ReportsOneLineSilencesTheBeeperAndEndsTheRunThere) {
    std::int32_t table[8] = {};
    const struct {
        const char* what;
        std::function<void()> call;
        Error error;
    } cases[] = {
        {"cursor below the window", [] { MoveCursor(25, 1); }, Error::IllegalFunctionCall},
        {"cursor past column 80", [] { MoveCursor(1, 81); }, Error::IllegalFunctionCall},
        {"cursor at INT_MIN", [] { MoveCursor(INT_MIN, INT_MIN); }, Error::IllegalFunctionCall},
        {"text colour 32", [] { SetTextColour(32); }, Error::IllegalFunctionCall},
        {"clear mode 0", [] { ClearScreen(0); }, Error::IllegalFunctionCall},
        {"box colour -1", [] { DrawBox(0, 0, 10, 10, -1); }, Error::IllegalFunctionCall},
        {"image off the screen", [&] { GetImage(630, 390, 640, 399, table); }, Error::IllegalFunctionCall},
        {"image larger than its table", [&] { GetImage(0, 0, 31, 1, table); }, Error::IllegalFunctionCall},
        {"combine code 5", [&] { PutImage(0, 0, table, 5); }, Error::IllegalFunctionCall},
        {"tone string with an unknown letter", [] { PlayTones("mbcdex"); }, Error::IllegalFunctionCall},
        {"tone string past the top octave", [] { PlayTones("o7>c"); }, Error::IllegalFunctionCall},
        {"tone string with a huge length", [] { PlayTones("l99999999999999999999c"); },
         Error::IllegalFunctionCall},
        {"substring from 0", [] { Substring("1234", 0, 1); }, Error::IllegalFunctionCall},
        {"integer of 3e9", [] { ToInteger(3e9f); }, Error::Overflow},
        {"integer of 2^31", [] { ToInteger(2147483648.0f); }, Error::Overflow},
        {"integer of not-a-number", [] { ToInteger(std::numeric_limits<float>::quiet_NaN()); },
         Error::Overflow},
        {"number beyond single precision", [] { ParseNumber("1E39"); }, Error::Overflow},
        {"READ past the last DATA",
         [] {
             pc98::RestoreData("10 DATA 1\n");
             ReadDataValue();
             ReadDataValue();
         },
         Error::OutOfData},
        {"malformed DATA",
         [] {
             pc98::RestoreData("10 DATA 1 ,, 2\n");
             ReadDataValue();
             ReadDataValue();
         },
         Error::SyntaxError},
        {"DATA with a colon", [] { ReadAll("10 DATA 1:2\n20 DATA 3\n"); }, Error::SyntaxError},
        {"DATA values with no comma", [] { ReadAll("10 DATA 1 2\n20 DATA 3\n"); }, Error::SyntaxError},
        {"a line that is no DATA", [] { ReadAll("10 DATA 1\n20 X\n30 DATA 3\n"); }, Error::SyntaxError},
        {"a line that is another statement", [] { ReadAll("10 PRINT 1\n20 DATA 3\n"); }, Error::SyntaxError},
        {"DATA below -2^31", [] { ReadAll("10 DATA -2147483649\n20 DATA 3\n"); }, Error::Overflow},
        {"DATA of 2^31", [] { ReadAll("10 DATA 2147483648\n20 DATA 3\n"); }, Error::Overflow},
        {"READ past a last line that is a number alone", [] { ReadAll("10 DATA 1\n20"); }, Error::OutOfData},
        {"DATA with no value at the table's end", [] { ReadAll("10 DATA"); }, Error::SyntaxError},
        {"a sign with no digits at the table's end", [] { ReadAll("10 DATA -"); }, Error::SyntaxError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        // The click of a turn is still sounding when the service fails.
        PlayTones("mbmsl64n2n2");
        ASSERT_GT(pc98::TheBeeper().Waiting(), 0);
        bool after = false;
        const Ending ending = RunCapturing([&] {
            c.call();
            after = true;
        });
        EXPECT_EQ(ending.status, 1) << "a failure's status";
        EXPECT_EQ(ending.stderrText, Report(c.error)) << "one line, the machine's report";
        EXPECT_FALSE(after) << "nothing runs after the report";
        EXPECT_EQ(pc98::TheBeeper().Waiting(), 0) << "the report silences the beeper";
    }
}

// --- The title's DATA -------------------------------------------------------

// The lock picture's DATA with one value spoilt, or cut short.
TEST(FailingService, TheTitleStopsWhereItsDataFails) {
    // Six values to a line: line 168 starts with the 1003rd value, read after
    // the third click of the title.
    const std::string picture = LockPicture;
    std::size_t lineStart = 0;
    for (int line = 0; line < 167; ++line) lineStart = picture.find('\n', lineStart) + 1;
    ASSERT_EQ(picture.compare(lineStart, 9, "317 DATA "), 0);
    std::string spoilt = picture;
    spoilt.insert(lineStart + 8, "x");
    const std::string cut = picture.substr(0, lineStart);

    const struct {
        const char* what;
        std::string table;
        Error error;
    } cases[] = {
        {"a letter among the values", spoilt, Error::SyntaxError},
        {"the table cut short", cut, Error::OutOfData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        pc98::SetPaced(true);  // the reads take time, and the clicks sound meanwhile
        pc98::RestoreData(c.table);
        const Ending ending = RunCapturing([] { MainSequence(); });
        EXPECT_EQ(ending.status, pc98::kErrorStatus);
        EXPECT_EQ(ending.stderrText, Report(c.error));
        // The brackets had moved in: the title was on the screen and clicking.
        EXPECT_EQ(pc98::TheScreen().At(12, 37).code, 0x8261) << "the title's B";
        EXPECT_GE(host.tones.size(), 8u) << "the first clicks sounded";
        EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
        EXPECT_EQ(Selected, 0) << "the dials never turned";
    }
}

// --- Key floods ---------------------------------------------------------------

// A host key as SDL reports it.
SDL_Keysym Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

bool IsArrow(SDL_Keycode sym) {
    return sym == SDLK_UP || sym == SDLK_DOWN || sym == SDLK_LEFT || sym == SDLK_RIGHT;
}

// The keypad's keys that the machine's keyboard had: digits, . + - * / = , and Enter.
bool IsKeypad(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD) ||
           scancode == SDL_SCANCODE_KP_EQUALS || scancode == SDL_SCANCODE_KP_COMMA;
}

// Only an arrow of the cursor block, with nothing but Shift or the locks
// held, is a cursor key for the machine.
bool PlainCursorKey(const SDL_Keysym& key) {
    return IsArrow(key.sym) && !IsKeypad(key.scancode) && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
}

// Every modifier SDL knows, one bit each.
constexpr std::array<Uint16, 12> kModifiers = {KMOD_LSHIFT, KMOD_RSHIFT, KMOD_LCTRL, KMOD_RCTRL,
                                               KMOD_LALT,   KMOD_RALT,   KMOD_LGUI,  KMOD_RGUI,
                                               KMOD_NUM,    KMOD_CAPS,   KMOD_MODE,  KMOD_SCROLL};

TEST(KeyFlood, NoHostKeyButAPlainArrowGivesACursorKeyAndEveryPlainArrowDoes) {
    // Every scancode, with its own key symbol and with each arrow's (as a
    // keypad with Num Lock off may report), under every combination of the
    // modifiers that matter and the locks.
    int cursorKeys = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const auto scancode = static_cast<SDL_Scancode>(code);
        // The named keys' symbols are their scancodes marked as such; for
        // this test a letter or digit needs no symbol of its own.
        const SDL_Keycode syms[] = {SDL_SCANCODE_TO_KEYCODE(scancode), SDLK_UP, SDLK_DOWN, SDLK_LEFT,
                                    SDLK_RIGHT};
        for (const SDL_Keycode sym : syms) {
            for (unsigned combination = 0; combination < (1u << kModifiers.size()); combination += 7) {
                Uint16 mod = 0;
                for (std::size_t bit = 0; bit < kModifiers.size(); ++bit)
                    if (combination >> bit & 1) mod |= kModifiers[bit];
                const SDL_Keysym key = Key(scancode, sym, mod);
                const std::string machine = bax::MachineKey(bax::SdlKeyPress(key));
                const bool cursor = machine == pc98::kKeyUp || machine == pc98::kKeyDown ||
                                    machine == pc98::kKeyLeft || machine == pc98::kKeyRight;
                ASSERT_EQ(cursor, PlainCursorKey(key))
                    << "scancode " << code << " sym " << sym << " mod " << mod;
                cursorKeys += cursor;
            }
        }
    }
    EXPECT_GT(cursorKeys, 0);
}

// A stream of host keys such as a player's machine may send: the cursor
// block, the keypad with Num Lock on and off, function keys, letters and
// digits, each with any modifiers.
std::vector<SDL_Keysym> Flood(std::mt19937& random, int count) {
    struct Source {
        SDL_Scancode scancode;
        SDL_Keycode sym;
    };
    std::vector<Source> sources = {
        {SDL_SCANCODE_UP, SDLK_UP},
        {SDL_SCANCODE_DOWN, SDLK_DOWN},
        {SDL_SCANCODE_LEFT, SDLK_LEFT},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT},
        {SDL_SCANCODE_KP_8, SDLK_KP_8},
        {SDL_SCANCODE_KP_8, SDLK_UP},  // Num Lock on, then off
        {SDL_SCANCODE_KP_2, SDLK_KP_2},
        {SDL_SCANCODE_KP_2, SDLK_DOWN},
        {SDL_SCANCODE_KP_4, SDLK_KP_4},
        {SDL_SCANCODE_KP_4, SDLK_LEFT},
        {SDL_SCANCODE_KP_6, SDLK_KP_6},
        {SDL_SCANCODE_KP_6, SDLK_RIGHT},
        {SDL_SCANCODE_KP_7, SDLK_HOME},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
        {SDL_SCANCODE_RETURN, SDLK_RETURN},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
        {SDL_SCANCODE_C, SDLK_c},
        {SDL_SCANCODE_Q, SDLK_q},
        {SDL_SCANCODE_1, SDLK_1},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL},
        {SDL_SCANCODE_LALT, SDLK_LALT},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
    };
    for (int f = 0; f < 12; ++f)
        sources.push_back(
            {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f), static_cast<SDL_Keycode>(SDLK_F1 + f)});
    std::vector<SDL_Keysym> keys;
    for (int i = 0; i < count; ++i) {
        const Source& source = sources[random() % sources.size()];
        Uint16 mod = 0;
        // Most keys come with no modifier or one, some with several.
        const int held = static_cast<int>(random() % 6);
        for (int m = 0; m < held - 2; ++m) mod |= kModifiers[random() % kModifiers.size()];
        keys.push_back(Key(source.scancode, source.sym, mod));
    }
    return keys;
}

// The lock as the game would leave it after the machine keys so far.
struct Model {
    std::array<int, kDials + 1> dial{};
    std::array<int, kDials + 1> combination{};
    int selected = 1;

    bool Open() const { return dial == combination; }
    void Press(const std::string& key) {
        if (key == pc98::kKeyUp) dial[selected] = (dial[selected] + 1) % 10;
        if (key == pc98::kKeyDown) dial[selected] = (dial[selected] + 9) % 10;
        if (key == pc98::kKeyLeft && selected > 1) --selected;
        if (key == pc98::kKeyRight && selected < kDials) ++selected;
    }
    // Keys that open the lock from here: to the first dial, then each one down to its digit.
    std::vector<std::string> Solution() const {
        std::vector<std::string> keys(static_cast<std::size_t>(selected - 1), pc98::kKeyLeft);
        for (int i = 1; i <= kDials; ++i) {
            for (int d = dial[i]; d != combination[i]; d = (d + 9) % 10) keys.push_back(pc98::kKeyDown);
            if (i < kDials) keys.push_back(pc98::kKeyRight);
        }
        return keys;
    }
};

// The machine keys of a flood followed by the keys that open the lock; and
// the model after each of them, up to the key that opens the lock.
struct Script {
    std::vector<std::string> keys;
    std::vector<Model> after;  // after[k]: the lock after the first k keys
};

Script Plan(Model model, const std::vector<SDL_Keysym>& flood) {
    Script script;
    script.after.push_back(model);
    for (const SDL_Keysym& host : flood) {
        if (model.Open()) break;
        const std::string key = bax::MachineKey(bax::SdlKeyPress(host));
        script.keys.push_back(key);
        model.Press(key);
        script.after.push_back(model);
    }
    for (const std::string& key : model.Solution()) {
        if (model.Open()) break;
        script.keys.push_back(key);
        model.Press(key);
        script.after.push_back(model);
    }
    return script;
}

Model LockOf(const std::vector<std::string>& arguments, pc98::TimeOfDay clock) {
    TestHost host;
    host.clock = clock;
    pc98::SetCommandLine(arguments);
    SeedRandom(ClockSeconds());
    SetUpLock();
    Model model;
    for (int i = 1; i <= kDials; ++i) {
        model.dial[i] = static_cast<int>(Dial[i]);
        model.combination[i] = static_cast<int>(Combination[i]);
    }
    return model;
}

TEST(KeyFlood, KeysTypedOneByOneTurnTheDialsAsTheirCursorKeysSayAndNoneIsLost) {
    std::mt19937 random(6);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::string> arguments = {"1234"};
        const Script plan = Plan(LockOf(arguments, {12, 0, 0, 0}), Flood(random, 4000));
        TestHost host;
        host.script.assign(plan.keys.begin(), plan.keys.end());
        // The command line keeps the lock silent, so the game reads every key
        // before it waits again: at each wait it has taken all keys handed over.
        int checked = 0;
        host.onWait = [&] {
            const std::size_t taken = plan.keys.size() - host.script.size();
            if (Selected == 0 || taken >= plan.after.size()) return;
            const Model& expected = plan.after[taken];
            for (int i = 1; i <= kDials; ++i) ASSERT_EQ(Dial[i], expected.dial[i]) << "after key " << taken;
            ASSERT_EQ(Selected, expected.selected) << "after key " << taken;
            ++checked;
        };
        EXPECT_EQ(RunUntilEnd([&] { RunProgram(arguments); }), 0);
        EXPECT_TRUE(host.script.empty()) << "the lock opened with the last key, not before";
        EXPECT_GT(checked, 4000);
    }
}

TEST(KeyFlood, AFloodArrivingAllAtOnceWhileTheLockClicksLosesNoKey) {
    // No command line: the lock clicks, and with the beeper's queue full the
    // game waits for room while the keys pile up on the keyboard.
    std::mt19937 random(9);
    const pc98::TimeOfDay clock{9, 41, 7, 30};
    const Script plan = Plan(LockOf({}, clock), Flood(random, 6000));
    // Keys after the opening one stay unread on the keyboard.
    std::vector<std::string> keys = plan.keys;
    for (int i = 0; i < 500; ++i) keys.push_back(i % 2 ? pc98::kKeyUp : "x");

    TestHost host;
    host.clock = clock;
    host.patience = 3600;  // simulated time for the whole game; a lost key shows as OutOfKeys
    bool pushed = false;
    host.onWait = [&] {
        if (pushed || Selected == 0) return;
        for (const std::string& key : keys) pc98::PushKey(key);
        pushed = true;
    };
    EXPECT_EQ(RunUntilEnd([] { RunProgram({}); }), 0);
    ASSERT_TRUE(pushed);
    const Model& opened = plan.after.back();
    for (int i = 1; i <= kDials; ++i) EXPECT_EQ(Dial[i], opened.dial[i]);
    EXPECT_GT(host.tones.size(), 32u + 4u) << "the turns clicked";
    host.patience = 1e9;
    int left = 0;
    for (std::string key = ReadKey(); !key.empty(); key = ReadKey()) ++left;
    std::size_t nonEmpty = 0;
    for (std::size_t k = plan.keys.size(); k < keys.size(); ++k) nonEmpty += !keys[k].empty();
    EXPECT_EQ(static_cast<std::size_t>(left), nonEmpty)
        << "the game read up to the opening key and no further";
}

// --- Command lines ------------------------------------------------------------

TEST(CommandLineFault, AnyShapeOfCommandLineGivesTheDigitsOfItsFirstFourCharacters) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::array<float, 4> combination;
    } cases[] = {
        {"ten thousand arguments", std::vector<std::string>(10000, "7"), {7, 0, 7, 0}},
        {"ten thousand empty arguments, then a digit",
         [] {
             std::vector<std::string> arguments(10000, "");
             arguments.back() = "5";
             return arguments;
         }(),
         {5, 0, 0, 0}},
        {"tabs only", {"\t\t\t"}, {0, 0, 0, 0}},
        {"control bytes", {"\x01\x1b[2J9"}, {0, 0, 0, 2}},
        {"a lone lead byte before digits",
         {"\x81"
          "123"},
         {0, 1, 2, 3}},
        {"digits after a newline", {"\n4567"}, {0, 4, 5, 6}},
        {"signs and points", {"+-.5"}, {0, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        pc98::SetCommandLine(c.arguments);
        const Ending ending = RunCapturing([] { SetUpLock(); });
        ASSERT_EQ(ending.status, -1) << ending.stderrText;
        for (int i = 1; i <= kDials; ++i) {
            EXPECT_EQ(Combination[i], c.combination[static_cast<std::size_t>(i - 1)]) << "dial " << i;
            EXPECT_EQ(Dial[i], static_cast<float>((static_cast<int>(Combination[i]) + 1) % 10))
                << "dial " << i;
        }
    }
}

}  // namespace
