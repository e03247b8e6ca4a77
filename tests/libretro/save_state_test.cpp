// SPDX-License-Identifier: GPL-2.0-or-later
// The core's save states as frontends use them: the player's, kept on
// disk and loaded into another run of the core; rewind's and run-ahead's,
// saved and loaded around every frame; and states no run of the core
// wrote, as a damaged file or a hostile frontend hands them over. Every
// frame after a load is the saved run's, its picture and its sound.
#include "core_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * 0x100000001B3ull; }

// What a frontend had of the next `count` frames: frame by frame the
// picture on its screen and the sound, and what the core told the player.
struct Followed {
    std::vector<std::uint64_t> frames;
    std::vector<std::string> told;
    bool operator==(const Followed&) const = default;
};
Followed Follow(TestFrontend& front, int count, const std::function<void(int)>& input = {}) {
    Followed followed;
    const std::size_t told = front.messages.size();
    for (int i = 0; i < count; ++i) {
        if (input) input(i);
        front.Run();
        std::uint64_t hash = Mix(0xCBF29CE484222325ull, front.pictureHash);
        for (std::int16_t sample : front.frameSound) hash = Mix(hash, static_cast<std::uint16_t>(sample));
        followed.frames.push_back(Mix(hash, front.shutdown ? 1 : 0));
    }
    followed.told.assign(front.messages.begin() + static_cast<long>(told), front.messages.end());
    return followed;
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
    // A state is the game where it waits for a key, and the frames since:
    // only keys that come faster than the game reads them keep it from
    // waiting. A lock at random clicks on some turns, and each click takes
    // the beeper 57 ms; the keyboard turns the first dial sixteen times a
    // frame, the most a frame takes, and the game falls further behind.
    TestFrontend front;
    UntilLock(front);
    const auto full = [&] {
        return std::count_if(front.messages.begin(), front.messages.end(), [](const std::string& m) {
            return m.find("faster than the game reads") != std::string::npos;
        });
    };
    bool ok = true;
    int flooded = 0;
    for (; flooded < 2000 && ok; ++flooded) {
        for (int i = 0; i < 16; ++i) {
            front.Key(true, RETROK_UP);
            front.Key(false, RETROK_UP);
        }
        front.Run();
        front.Serialize(&ok);
    }
    EXPECT_FALSE(ok) << "the game never fell behind";
    // Every frame's save fails, as rewind and run-ahead save: the player
    // hears it once.
    for (int frame = 0; frame < 100; ++frame) {
        for (int i = 0; i < 16; ++i) {
            front.Key(true, RETROK_UP);
            front.Key(false, RETROK_UP);
        }
        front.Run();
        front.Serialize(&ok);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(full(), 1);
    // Once the game has read every key it waits again, and states are saved again.
    EXPECT_TRUE(front.RunUntil(
        [&] {
            front.Serialize(&ok);
            return ok;
        },
        20 * 60 * kFps));
    EXPECT_EQ(full(), 1);
    EXPECT_FALSE(front.shutdown);
}

// Each place a run can stand at, as a frontend saves it there: the state
// plays on as the run did, loaded over the run in the same core, and
// loaded into another core after a restart; and saved again at once, it
// is the same state.
TEST(LibretroCore, AStateFromEachPlaceGoesOnAsTheRunDid) {
    const auto taps = [](TestFrontend& front) {
        return [&front](int frame) {
            constexpr unsigned kTurns[] = {kUp, kRight, kDown, kUp, kLeft};
            front.Hold(frame % 20 < 2 ? static_cast<std::uint16_t>(1u << kTurns[frame / 20 % 5]) : 0);
        };
    };
    const struct {
        const char* place;
        Options options;
        std::function<void(TestFrontend&)> to;  // from the run's start
    } cases[] = {
        {"the title, a lock at random", {}, [](TestFrontend& f) { f.Run(50); }},
        {"the dial loop, a lock at random",
         {},
         [](TestFrontend& f) { UntilLock(f), f.Tap(kUp), f.Tap(kRight), f.Tap(kUp); }},
        {"a turn's click still sounding",
         {},
         [](TestFrontend& f) {
             UntilLock(f);
             // Up until a turn clicks, and the state in the click.
             for (int turn = 0; turn < 10; ++turn) {
                 const std::size_t from = f.sound.size();
                 f.Tap(kUp, 1, 0);
                 if (!Bursts(f.sound, from).empty()) break;
                 f.Run(10);
             }
         }},
        {"the opening", Combination("1234"), [](TestFrontend& f) { UntilLock(f), Open(f), f.Run(20); }},
        {"the opened lock held", Combination("1234", {{"bax_hold", "1"}, {"bax_show_click", "1"}}),
         [](TestFrontend& f) { UntilLock(f), Open(f), f.Run(200); }},
        {"the end, told", Combination("1234", {{"bax_speak", "1"}}),
         [](TestFrontend& f) { UntilLock(f), Open(f), f.Run(200); }},
        {"the dials spoken and marked", Combination("1234", {{"bax_speak", "1"}, {"bax_show_selected", "1"}}),
         [](TestFrontend& f) { UntilLock(f), f.Tap(kDown), f.Tap(kRight, 1, 1); }},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> state;
        Followed after;
        bool ended = false;
        {
            TestFrontend front(c.options);
            c.to(front);
            bool ok = false;
            state = front.Serialize(&ok);
            ASSERT_TRUE(ok) << c.place;
            ended = EndTold(front);
            after = Follow(front, 300, taps(front));
            ASSERT_TRUE(front.Unserialize(state)) << c.place;
            EXPECT_EQ(front.Serialize(), state) << c.place << ": saved again at once, the same state";
            EXPECT_EQ(Follow(front, 300, taps(front)), after) << c.place << ": loaded over the run";
            EXPECT_EQ(front.misuse, std::vector<std::string>{}) << c.place;
        }
        // Another core, with the frontend's options as they were; it tells
        // the end of a run it loads over again.
        TestFrontend again(c.options);
        ASSERT_TRUE(again.Unserialize(state)) << c.place;
        Followed loaded = Follow(again, 300, taps(again));
        if (ended && !loaded.told.empty() && loaded.told.front().starts_with("The lock is open: "))
            loaded.told.erase(loaded.told.begin());
        EXPECT_EQ(loaded, after) << c.place << ": loaded into another core";
    }
}

TEST(LibretroCore, AStateOfAnotherRunsEndLoadedOnAnEndTellsItsOwn) {
    // The end of a quick run, saved; then a slow run to its end, told.
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    Open(front);
    front.Run(kFps);
    ASSERT_EQ(front.status, "The lock is open: 4 turns in 0.6 s. Start plays again.");
    bool saved = false;
    const std::vector<std::uint8_t> quick = front.Serialize(&saved);
    ASSERT_TRUE(saved);
    front.Reset();
    UntilLock(front);
    front.Tap(kOpening[0]);
    front.Run(10 * kFps);
    for (std::size_t i = 1; i < std::size(kOpening); ++i) front.Tap(kOpening[i]);
    front.Run(kFps);
    ASSERT_EQ(front.status, "The lock is open: 4 turns in 10.6 s. Start plays again.");
    // The quick run's end loaded over it is the quick run's, told and shown.
    ASSERT_TRUE(front.Unserialize(quick));
    front.Run(2);
    EXPECT_EQ(front.status, "The lock is open: 4 turns in 0.6 s. Start plays again.");
    EXPECT_EQ(front.messages.back(), "The lock is open: 4 turns in 0.6 s. Start plays again.");
}

TEST(LibretroCore, AStateIsOneSizeWhateverTheRun) {
    TestFrontend front;
    const std::size_t size = front.SerializeSize();
    for (int step = 0; step < 6; ++step) {
        front.Run(step * 1000);
        front.Tap(kUp);
        EXPECT_EQ(front.SerializeSize(), size);
        EXPECT_EQ(front.Serialize().size(), size);
    }
}

TEST(LibretroCore, ABufferSmallerThanAStateGetsFalseAndNothingWrittenPastIt) {
    TestFrontend front;
    UntilLock(front);
    const std::size_t size = front.SerializeSize();
    EXPECT_FALSE(front.SerializeInto(nullptr, size));
    for (const std::size_t given : {std::size_t{0}, std::size_t{1}, size / 2, size - 1}) {
        // The bytes past the buffer watched, and under the sanitizers the
        // buffer exactly its size.
        std::vector<std::uint8_t> guarded(given + 64, 0xA5);
        EXPECT_FALSE(front.SerializeInto(guarded.data(), given)) << given;
        EXPECT_TRUE(std::all_of(guarded.begin(), guarded.end(), [](std::uint8_t b) { return b == 0xA5; }))
            << given;
        auto exact = std::make_unique<std::uint8_t[]>(given);
        EXPECT_FALSE(front.SerializeInto(exact.get(), given)) << given;
    }
    // A larger one takes the state, and nothing past it.
    std::vector<std::uint8_t> larger(size + 64, 0xA5);
    EXPECT_TRUE(front.SerializeInto(larger.data(), larger.size()));
    EXPECT_TRUE(std::all_of(larger.begin() + static_cast<long>(size), larger.end(),
                            [](std::uint8_t b) { return b == 0xA5; }));
    EXPECT_TRUE(front.UnserializeFrom(larger.data(), size));
}

// A refused state leaves the run as it was: the same state saved after as
// before, and one message for the player.
void ExpectRefused(TestFrontend& front, const std::vector<std::uint8_t>& bad, const std::string& why,
                   const std::string& what) {
    const std::vector<std::uint8_t> before = front.Serialize();
    const std::size_t told = front.messages.size();
    EXPECT_FALSE(front.UnserializeFrom(bad.data(), bad.size())) << what;
    ASSERT_EQ(front.messages.size(), told + 1) << what;
    EXPECT_NE(front.messages.back().find(why), std::string::npos) << what << ": " << front.messages.back();
    EXPECT_EQ(front.Serialize(), before) << what << ": the run as it was";
}

TEST(LibretroCore, AStateCutAtAnyLengthIsRefusedWithNothingReadPastItsEnd) {
    TestFrontend front;
    UntilLock(front);
    front.Tap(kUp);
    const std::vector<std::uint8_t> state = front.Serialize();
    for (std::size_t length = 0; length < state.size(); ++length) {
        // Exactly its length, so that a read past it is the sanitizers' to see.
        auto cut = std::make_unique<std::uint8_t[]>(length);
        std::memcpy(cut.get(), state.data(), length);
        ASSERT_FALSE(front.UnserializeFrom(cut.get(), length)) << length;
    }
    EXPECT_EQ(front.Serialize(), state) << "the run as it was";
    ExpectRefused(front, std::vector<std::uint8_t>(state.begin(), state.end() - 1), "its size",
                  "a byte short");
}

// The offsets at which two states differ.
std::vector<std::size_t> Differ(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

// `state` with `from`, which it holds once, made `to`, of the same length.
std::vector<std::uint8_t> Replaced(std::vector<std::uint8_t> state, const std::string& from,
                                   const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    const auto found = std::search(state.begin(), state.end(), from.begin(), from.end());
    EXPECT_NE(found, state.end()) << from;
    EXPECT_EQ(std::search(found + 1, state.end(), from.begin(), from.end()), state.end()) << from << " twice";
    if (found != state.end()) std::copy(to.begin(), to.end(), found);
    return state;
}

void Put32(std::vector<std::uint8_t>& state, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        state[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(LibretroCore, StatesNoRunWritesAreRefusedAndTheRunGoesOn) {
    // The same run twice from one start: a state in its title, which holds
    // the input since its start, the key `key` and two options changed.
    std::vector<std::uint8_t> start;
    const auto inTitle = [&](unsigned key, int frames) {
        TestFrontend front(Combination("1234"));
        if (start.empty()) start = front.Serialize();
        EXPECT_TRUE(front.Unserialize(start));
        front.Run(10);
        front.Key(true, key);
        front.Run(10);
        front.SetOption("bax_show_click", "1");
        front.SetOption("bax_volume", "50");
        front.Run(frames);
        return front.Serialize();
    };
    const std::vector<std::uint8_t> state = inTitle(RETROK_a, 20);
    // Where its key code and its count of frames stand.
    const std::vector<std::size_t> key = Differ(state, inTitle(RETROK_b, 20));
    const std::vector<std::size_t> frames = Differ(state, inTitle(RETROK_a, 21));
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(frames.size(), 1u);
    const std::string version = BAX_VERSION;
    const auto at = [&](std::size_t offset, std::uint32_t value) {
        std::vector<std::uint8_t> bad = state;
        Put32(bad, offset, value);
        return bad;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bad;
        const char* why;
    } cases[] = {
        {"a volume past 100 in the start's settings", Replaced(state, "volume = 100", "volume = 101"),
         "damaged"},
        {"a setting the options have not", Replaced(state, "show_click = 1", "fast = 1      "), "damaged"},
        {"settings in words the options have not", Replaced(state, "show_click = 1", "show_click=1  "),
         "damaged"},
        {"a command line of 60000 bytes",
         Replaced(state,
                  std::string("\x04\0\0\0"
                              "1234",
                              8),
                  std::string("\x60\xEA\0\0"
                              "1234",
                              8)),
         "damaged"},
        {"a command line of no digits",
         Replaced(state,
                  std::string("\x04\0\0\0"
                              "1234",
                              8),
                  std::string("\x04\0\0\0"
                              "12a4",
                              8)),
         "damaged"},
        {"a key code past libretro's", at(key[0], 0xFFFFFFFF), "damaged"},
        {"inputs at the state's own frame count", at(frames[0], 20), "damaged"},
        {"inputs past it", at(frames[0], 15), "damaged"},
        {"another version", Replaced(state, version, std::string(version.size(), '9')), "another version"},
        {"no state of bax", Replaced(state, "bax state", "bax stat!"), "no save state"},
        {"bytes after its end",
         [&] {
             auto bad = state;
             bad.back() = 1;
             return bad;
         }(),
         "damaged"},
        {"another build's code",
         [&] {
             // The hash of the code comes after the version's text.
             auto bad = state;
             const auto found = std::search(bad.begin(), bad.end(), version.begin(), version.end());
             found[static_cast<long>(version.size()) + 2] ^= 1;
             return bad;
         }(),
         "another version"},
    };
    TestFrontend front(Combination("1234"));
    UntilLock(front);
    for (const auto& c : cases) ExpectRefused(front, c.bad, c.why, c.what);
    // And the state itself is one.
    EXPECT_TRUE(front.Unserialize(state));
}

// An hour of play, scripted frame by frame: a lock at random turned a tap
// a second, with bursts of a direction pressed every frame (whose clicks
// fill the beeper's queue), the keyboard's keys, and the assists switched
// on and off; then the lock set to 1234 with the hold, opened, held,
// answered, played again and opened once more, the opened lock left long.
constexpr int kHour = 60 * 60 * kFps;
constexpr int kFixedFrom = 50 * 60 * kFps;

void HourOfPlay(TestFrontend& front, int frame) {
    constexpr unsigned kTurns[] = {kUp, kRight, kUp, kDown, kLeft, kUp, kUp, kRight, kDown};
    const auto bit = [](unsigned button) { return static_cast<std::uint16_t>(1u << button); };
    if (frame < kFixedFrom) {
        const int second = frame / kFps, within = frame % kFps;
        const int burst = frame % (7 * 60 * kFps);
        if (burst >= 600 && burst < 640) {
            front.Hold(bit(burst % 2 == 0 ? kUp : kDown));
        } else if (within < 2) {
            front.Hold(bit(kTurns[second % std::size(kTurns)]));
        } else {
            front.Hold(0);
        }
        if (second % 97 == 5 && within == 10) front.Key(true, RETROK_a + static_cast<unsigned>(second % 26));
        if (second % 97 == 5 && within == 12) front.Key(false, RETROK_a + static_cast<unsigned>(second % 26));
        if (second % 131 == 7 && within == 20) front.Key(true, RETROK_SPACE);
        if (second % 131 == 7 && within == 21) front.Key(false, RETROK_SPACE);
        const struct {
            int minute;
            const char* key;
            const char* value;
        } options[] = {{10, "bax_show_click", "1"}, {20, "bax_show_selected", "1"}, {30, "bax_speak", "1"},
                       {35, "bax_volume", "50"},    {40, "bax_show_click", "0"},    {45, "bax_speak", "0"}};
        for (const auto& o : options)
            if (frame == o.minute * 60 * kFps + 30) front.SetOption(o.key, o.value);
        return;
    }
    const int at = frame - kFixedFrom;
    if (at == 0) {
        front.Hold(0);
        for (const auto& [key, value] : Combination("1234", {{"bax_hold", "1"}})) front.SetOption(key, value);
    }
    if (at == 10) front.Reset();
    // Each opening: seven taps of six frames, from 200 frames into a run.
    const auto open = [&](int from) {
        const int tap = (at - from) / 6;
        if (at >= from && tap < static_cast<int>(std::size(kOpening)))
            front.Hold((at - from) % 6 < 2 ? bit(kOpening[tap]) : 0);
    };
    open(210);
    if (at == 300 + 10 * kFps) front.Hold(bit(kA));  // the hold answered
    if (at == 302 + 10 * kFps) front.Hold(0);
    if (at == 500 + 10 * kFps) front.Hold(bit(RETRO_DEVICE_ID_JOYPAD_START));  // and another game
    if (at == 502 + 10 * kFps) front.Hold(0);
    open(720 + 10 * kFps);
}

// What the frontend had of each frame: its picture when a whole one came,
// its sound, and what the core told and asked.
std::uint64_t FrameHash(const TestFrontend& front) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    hash = Mix(hash, front.lastWhole ? 1 : 0);
    hash = Mix(hash, front.pictureHash);
    for (std::int16_t sample : front.frameSound) hash = Mix(hash, static_cast<std::uint16_t>(sample));
    hash = Mix(hash, front.messages.size());
    if (!front.messages.empty()) hash = Mix(hash, std::hash<std::string>{}(front.messages.back()));
    return Mix(hash, front.shutdown ? 1 : 0);
}

TEST(LibretroCore, AnHourOfPlaySavedAndLoadedBeforeEveryFrameIsTheHourItself) {
    std::vector<std::uint64_t> straight;
    std::vector<std::uint8_t> start;
    {
        TestFrontend front;
        front.keepSound = false;
        start = front.Serialize();
        for (int frame = 0; frame < kHour; ++frame) {
            HourOfPlay(front, frame);
            front.Run();
            straight.push_back(FrameHash(front));
        }
        EXPECT_FALSE(front.shutdown);
    }
    TestFrontend front;
    front.keepSound = false;
    // The same start, so that the lock at random is the same lock.
    ASSERT_TRUE(front.Unserialize(start));
    for (int frame = 0; frame < kHour; ++frame) {
        HourOfPlay(front, frame);
        bool saved = false;
        const std::vector<std::uint8_t> state = front.Serialize(&saved);
        ASSERT_TRUE(saved) << "frame " << frame;
        ASSERT_TRUE(front.Unserialize(state)) << "frame " << frame;
        front.Run();
        ASSERT_EQ(FrameHash(front), straight[static_cast<std::size_t>(frame)]) << "frame " << frame;
    }
    EXPECT_EQ(front.misuse, std::vector<std::string>{});
}

}  // namespace
