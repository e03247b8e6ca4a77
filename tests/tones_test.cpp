// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper's queue and square wave, and the tone language that fills it.
#include <gtest/gtest.h>

#include "pc98/clock.h"
#include "pc98/end.h"
#include "pc98/tones.h"
#include "support/test_host.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace pc98 {
void PrintTo(const TonePart& part, std::ostream* out) {
    *out << "{" << part.frequency << " Hz, " << part.ticks << " ticks}";
}
}  // namespace pc98

namespace {

using pc98::TonePart;
using Parts = std::vector<TonePart>;

// Samples a run of `ticks` ticks lasts, to the nearest sample.
long SamplesFor(long ticks) { return (ticks * 96000 + 600) / 1201; }

class Tones : public ::testing::Test {
protected:
    TestHost host;

    // Plays `tones` in the background and lets the beeper run it out without
    // the host: every part it sounded, in order.
    Parts Played(const std::string& tones) {
        PlayTones("mb" + tones);
        while (pc98::TheBeeper().Waiting() > 0) pc98::TheBeeper().Skip(4800);
        return pc98::TheBeeper().TakeHistory();
    }

    // Lets simulated time pass until the queue is empty; what the host heard.
    Parts HeardToTheEnd() {
        while (pc98::TheBeeper().Waiting() > 0) pc98::WaitUntil(host.now + 0.1);
        Parts heard = host.tones;
        for (const TonePart& part : pc98::TheBeeper().TakeHistory()) heard.push_back(part);
        return heard;
    }
};

TEST_F(Tones, TheClickIsTwoShortLowNotesQueuedInTheBackground) {
    PlayTones("mbmsl64n2n2");
    // Back at once, without handing the thread to the host.
    EXPECT_EQ(host.now, 0.0);
    EXPECT_EQ(host.waits, 0);
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 4);
    // 12 units a note at tempo 120: 9 sound (13 ticks), 3 are silent (4 ticks).
    const Parts click = {{69, 13}, {0, 4}, {69, 13}, {0, 4}};
    EXPECT_EQ(HeardToTheEnd(), click);
    // About 56.6 ms of sound: 34 ticks of 1/600.5 s.
    const auto toneSamples =
        std::count_if(host.sound.begin(), host.sound.end(), [](std::int16_t s) { return s != 0; });
    EXPECT_NEAR(toneSamples, 2 * 1039, 2);
}

TEST_F(Tones, LengthTempoDotsAndArticulationGiveTheUnitsAndTicks) {
    // units = 96000 * (2^(d+1) - 1) / (tempo * length * 2^d); ticks = units * 3 / 2.
    struct Case {
        const char* tones;
        Parts parts;
    } cases[] = {
        {"c", {{1046, 262}, {0, 37}}},         // 200 units: 175 + 25
        {"l64c", {{1046, 15}, {0, 1}}},        // 12: 10 + 1 (the eighth is cut)
        {"c4.", {{1046, 393}, {0, 55}}},       // 300: 262 + 37
        {"c4..", {{1046, 459}, {0, 64}}},      // 350: 306 + 43
        {"l8c.", {{1046, 196}, {0, 27}}},      // dots on the default length: 150
        {"l3c", {{1046, 348}, {0, 49}}},       // 266: 232 + 33
        {"t150l16c.", {{1046, 78}, {0, 10}}},  // 60: 52 + 7
        {"t32c1", {{1046, 3937}, {0, 562}}},   // 3000: 2625 + 375
        {"l1c", {{1046, 1050}, {0, 150}}},     // 800: 700 + 100
        {"c64", {{1046, 15}, {0, 1}}},         // a note's own length, 1 to 64
        {"t53c1.", {{1046, 3564}, {0, 508}}},  // 96000 * 3 / 106 = 2716.98: 2716
        {"r1", {{0, 1200}}},
        {"r64", {{0, 18}}},
        {"t255l64msc", {{1046, 4}, {0, 1}}},  // 5: 3 + 1
        {"msc", {{1046, 225}, {0, 75}}},      // 200: 150 + 50
        {"mlc8", {{1046, 150}}},              // legato leaves no silence
        {"ml c8 mn c8", {{1046, 150}, {1046, 130}, {0, 18}}},
        {"r", {{0, 300}}},  // a rest is all silence
        {"r8", {{0, 150}}},
        {"r4.", {{0, 450}}},
        {"l8n0", {{0, 150}}},  // note 0 rests for the default length
        {"c8d16", {{1046, 130}, {0, 18}, {1174, 64}, {0, 9}}},
        {" M S\tL 6 4 N 2 ", {{69, 13}, {0, 4}}},  // blanks and capitals mean nothing
        {"", {}},
        {"t200l8o5", {}},  // settings alone play nothing
    };
    for (const Case& c : cases) {
        pc98::ResetTones();
        EXPECT_EQ(Played(c.tones), c.parts) << c.tones;
    }
}

TEST_F(Tones, OctavesNoteNumbersAndAccidentalsGiveTheTopOctaveShiftedDown) {
    struct Case {
        const char* tones;
        std::vector<int> frequencies;
    } cases[] = {
        {"c d e f g a b", {1046, 1174, 1318, 1396, 1568, 1760, 1975}},
        {"o7 c c# d d# e f f# g g# a a# b",
         {8372, 8870, 9397, 9956, 10548, 11175, 11840, 12544, 13290, 14080, 14917, 15804}},
        {"o0c o1c o2c o3c o4c o5c o6c o7c", {65, 130, 261, 523, 1046, 2093, 4186, 8372}},
        {"o3c# o3c+ o3d-", {554, 554, 554}},
        {"o2e+ o2f- o2e", {349, 329, 329}},
        {"o5c- o5b+ o5c", {1975, 4186, 2093}},  // out of the octave, into the next
        {"o4<c >c >c", {523, 1046, 2093}},
        {"n1 n2 n13 n58 n96", {65, 69, 130, 1760, 15804}},
        {"n96 c", {15804, 1046}},  // a note number leaves the octave alone
        {"o007 c", {8372}},
    };
    for (const Case& c : cases) {
        pc98::ResetTones();
        std::vector<int> heard;
        for (const TonePart& part : Played(std::string("ml") + c.tones)) heard.push_back(part.frequency);
        EXPECT_EQ(heard, c.frequencies) << c.tones;
    }
}

TEST_F(Tones, SettingsLastFromOneStringToTheNextUntilReset) {
    PlayTones("mb o5 l8 t150 ms");
    PlayTones("c");
    EXPECT_EQ(host.now, 0.0);  // still in the background
    // 80 units: 60 sound, 20 silent.
    EXPECT_EQ(HeardToTheEnd(), (Parts{{2093, 90}, {0, 30}}));

    pc98::ResetTones();
    host.tones.clear();
    PlayTones("c");  // in the foreground again: back only once it has sounded
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_EQ(HeardToTheEnd(), (Parts{{1046, 262}, {0, 37}}));
}

TEST_F(Tones, ForegroundWaitsUntilItsNotesHaveSounded) {
    PlayTones("l64n2n2");
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_EQ(host.tones, (Parts{{69, 15}, {0, 1}, {69, 15}, {0, 1}}));
    const double length = SamplesFor(32) / 48000.0;
    EXPECT_GE(host.now, length);
    EXPECT_LT(host.now, length + 0.02);
    // One wait for the whole phrase, not one every few milliseconds.
    EXPECT_LE(host.waits, 3);

    // A string of a single part waits for it just the same.
    const double start = host.now;
    PlayTones("r64");
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_GE(host.now, start + SamplesFor(18) / 48000.0);
}

TEST_F(Tones, ForegroundAlsoWaitsForWhatTheBackgroundLeftQueued) {
    PlayTones("mb l8 c");
    EXPECT_EQ(host.now, 0.0);
    PlayTones("mf");
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_GE(host.now, SamplesFor(130 + 18) / 48000.0);
}

TEST_F(Tones, LeavingTheForegroundMidStringFirstLetsItsNotesSound) {
    PlayTones("mf l8 c mb d");
    EXPECT_EQ(host.tones, (Parts{{1046, 130}, {0, 18}}));
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 2);
    EXPECT_EQ(HeardToTheEnd(), (Parts{{1046, 130}, {0, 18}, {1174, 130}, {0, 18}}));

    // Already in the background, a second mb waits for nothing.
    const double before = host.now;
    PlayTones("l8 c mb d");
    EXPECT_EQ(host.now, before);
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 4);
}

TEST_F(Tones, AFullQueueWaitsForRoomAndLosesNothing) {
    // Fifty legato notes are fifty parts: twelve more than the queue holds.
    std::string tones = "mb ml l64";
    for (int i = 0; i < 50; ++i) tones += i % 2 == 0 ? "c" : "d";
    PlayTones(tones);
    EXPECT_LE(pc98::TheBeeper().Waiting(), pc98::kQueueParts);
    EXPECT_GE(host.tones.size(), 12u);
    EXPECT_GE(host.now, SamplesFor(12 * 18) / 48000.0);
    // Waiting for room, not for the end.
    EXPECT_LT(host.now, SamplesFor(20 * 18) / 48000.0);
    EXPECT_LE(host.waits, 30);

    const Parts heard = HeardToTheEnd();
    ASSERT_EQ(heard.size(), 50u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i], (TonePart{i % 2 == 0 ? 1046 : 1174, 18})) << i;
    }
}

TEST_F(Tones, MalformedStringsEndTheRunAndQueueNothing) {
    const std::string malformed[] = {
        "x",
        "h",
        "1",
        ".",
        "c#-",
        "l4.",
        "n2.",
        "o8",
        "o",
        "o-1",
        "<<<<<<",
        "o7>",
        "o0<",
        "l0",
        "l65",
        "l",
        "l:",
        "t31",
        "t256",
        "t",
        "n97",
        "n",
        "c0",
        "c65",
        "r0",
        "r65",
        "o0c-",
        "o7b#",
        "o7b+",
        "m",
        "mx",
        "mb.",
        "l99999999999999999999",
        std::string("c\0c", 3),  // a zero byte is a character like any other, and no command
    };
    for (const std::string& bad : malformed) {
        TestHost fresh;
        // A long valid start: had any of it been queued, the full queue would
        // have made the call wait and the beeper would have sounded.
        std::string tones = "mb o5 l8 t200 ms";
        for (int i = 0; i < 45; ++i) tones += "c";
        tones += "mn";  // so that nothing of the mistake belongs to the last note
        tones += bad;
        EXPECT_EQ(RunUntilEnd([&] { PlayTones(tones); }), pc98::kErrorStatus) << bad;
        EXPECT_EQ(fresh.now, 0.0) << bad;
        EXPECT_TRUE(fresh.tones.empty()) << bad;
        EXPECT_EQ(pc98::TheBeeper().Waiting(), 0) << bad;
        // The settings before the mistake were not taken either.
        EXPECT_EQ(Played("c"), (Parts{{1046, 262}, {0, 37}})) << bad;
    }
}

TEST_F(Tones, StopSilencesAtOnceAndDropsTheQueue) {
    PlayTones("mb c d e");
    std::vector<std::int16_t> out(1000, 1);
    pc98::TheBeeper().Render(out);
    EXPECT_EQ(out.front(), pc98::kToneAmplitude);
    pc98::TheBeeper().Stop();
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    std::fill(out.begin(), out.end(), 1);
    pc98::TheBeeper().Render(out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(pc98::TheBeeper().TakeHistory(), (Parts{{1046, 262}}));

    // A part queued after a stop sounds from its start.
    pc98::TheBeeper().Queue({69, 13});
    pc98::TheBeeper().Render(out);
    EXPECT_EQ(out[0], pc98::kToneAmplitude);
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 1);
}

TEST_F(Tones, ResetForgetsTheHistoryAndTheQueue) {
    PlayTones("mb c d");
    pc98::TheBeeper().Skip(10);
    pc98::ResetTones();
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_TRUE(pc98::TheBeeper().TakeHistory().empty());
}

// The synthesiser, on a beeper of its own.

TEST(Beeper, SoundsASquareWaveOfTheRightPeriodAndLength) {
    pc98::Beeper beeper;
    ASSERT_TRUE(beeper.Queue({69, 13}));
    ASSERT_TRUE(beeper.Queue({0, 1}));  // a silence writes its zeros, whatever the buffer held
    std::vector<std::int16_t> out(2000, 1);
    beeper.Render(out);
    // 13 ticks of 1/600.5 s at 48000 Hz: 1039.1 samples.
    const auto end = std::find(out.begin(), out.end(), 0) - out.begin();
    EXPECT_NEAR(end, 1039, 1);
    EXPECT_TRUE(std::all_of(out.begin() + end, out.end(), [](std::int16_t s) { return s == 0; }));
    // 69 Hz: 695.7 samples a period, high for the first half.
    std::vector<long> edges;
    for (long i = 1; i < end; ++i) {
        ASSERT_EQ(std::abs(out[i]), pc98::kToneAmplitude) << i;
        if (out[i] != out[i - 1]) edges.push_back(i);
    }
    EXPECT_EQ(out[0], pc98::kToneAmplitude);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_NEAR(edges[0], 348, 1);
    EXPECT_NEAR(edges[1], 696, 1);
    EXPECT_EQ(beeper.Waiting(), 0);
}

TEST(Beeper, FillsWithZerosWhenNothingIsQueued) {
    pc98::Beeper beeper;
    std::vector<std::int16_t> out(512, 123);
    beeper.Render(out);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::int16_t s) { return s == 0; }));
    EXPECT_EQ(beeper.Waiting(), 0);
    EXPECT_TRUE(beeper.TakeHistory().empty());
}

TEST(Beeper, KeepsExactTimeOverManyPartsWithoutDrift) {
    struct Case {
        int parts;
        int ticks;
    } cases[] = {
        {1, 13}, {1, 4}, {30, 1}, {38, 13}, {38, 3},
    };
    for (const Case& c : cases) {
        pc98::Beeper beeper;
        // Tone after tone at 1000 Hz: no sample of it is zero until the end.
        for (int i = 0; i < c.parts; ++i) ASSERT_TRUE(beeper.Queue({1000, c.ticks}));
        std::vector<std::int16_t> out(SamplesFor(c.parts * c.ticks) + 100, 1);
        beeper.Render(out);
        const auto end = std::find(out.begin(), out.end(), 0) - out.begin();
        EXPECT_EQ(end, SamplesFor(c.parts * c.ticks)) << c.parts << " x " << c.ticks;
    }
}

TEST(Beeper, RendersTheSameWhateverTheBufferSize) {
    auto queue = [](pc98::Beeper& beeper) {
        const Parts parts = {{69, 13}, {0, 4}, {1046, 7}, {15804, 9}, {0, 1}, {523, 20}};
        for (const TonePart& part : parts) beeper.Queue(part);
    };
    pc98::Beeper whole;
    queue(whole);
    std::vector<std::int16_t> expected(5000);
    whole.Render(expected);

    for (std::size_t size : {1u, 7u, 256u, 1039u}) {
        pc98::Beeper chunked;
        queue(chunked);
        std::vector<std::int16_t> got(expected.size());
        for (std::size_t at = 0; at < got.size(); at += size) {
            chunked.Render(std::span<std::int16_t>(got).subspan(at, std::min(size, got.size() - at)));
        }
        EXPECT_EQ(got, expected) << size;
    }

    // Skipping moves the wave on as rendering would have.
    pc98::Beeper skipped;
    queue(skipped);
    skipped.Skip(1500);
    std::vector<std::int16_t> rest(expected.size() - 1500);
    skipped.Render(rest);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + 1500));
}

TEST(Beeper, SkipDrainsTheQueueInTime) {
    pc98::Beeper beeper;
    const Parts click = {{69, 13}, {0, 4}, {69, 13}, {0, 4}};
    for (const TonePart& part : click) beeper.Queue(part);
    // Parts end at 13, 17, 30 and 34 ticks from the start.
    struct Step {
        long to;
        int waiting;
    } steps[] = {
        {0, 4},
        {1000, 4},
        {SamplesFor(13) - 1, 4},
        {SamplesFor(13), 3},
        {SamplesFor(17), 2},
        {SamplesFor(30) - 1, 2},
        {SamplesFor(30), 1},
        {SamplesFor(34) - 1, 1},
        {SamplesFor(34), 0},
        {SamplesFor(34) + 9000, 0},
    };
    long at = 0;
    for (const Step& step : steps) {
        beeper.Skip(step.to - at);
        at = step.to;
        EXPECT_EQ(beeper.Waiting(), step.waiting) << at;
    }
    EXPECT_EQ(beeper.TakeHistory(), click);
}

TEST(Beeper, SaysHowLongUntilRoomAndUntilEmpty) {
    pc98::Beeper beeper;
    EXPECT_EQ(beeper.SecondsLeft(pc98::kQueueParts), 0.0);
    beeper.Queue({69, 13});
    beeper.Queue({0, 4});
    EXPECT_DOUBLE_EQ(beeper.SecondsLeft(1), SamplesFor(13) / 48000.0);
    EXPECT_DOUBLE_EQ(beeper.SecondsLeft(pc98::kQueueParts), SamplesFor(17) / 48000.0);
    beeper.Skip(100);
    EXPECT_DOUBLE_EQ(beeper.SecondsLeft(1), (SamplesFor(13) - 100) / 48000.0);
    // The last part alone.
    beeper.Skip(SamplesFor(13) - 100);
    ASSERT_EQ(beeper.Waiting(), 1);
    EXPECT_DOUBLE_EQ(beeper.SecondsLeft(1), (SamplesFor(17) - SamplesFor(13)) / 48000.0);
}

TEST(Beeper, SaysHowLongItsTonesStillSound) {
    struct Case {
        const char* what;
        Parts parts;
        long skipped;      // samples already played
        long toneSamples;  // until the last tone's end, from the queue's start
    };
    const Case cases[] = {
        {"nothing queued", {}, 0, 0},
        {"one tone", {{69, 13}}, 0, SamplesFor(13)},
        {"the silence after a tone does not count", {{69, 13}, {0, 4}}, 0, SamplesFor(13)},
        {"the click: up to its second tone", {{69, 13}, {0, 4}, {69, 13}, {0, 4}}, 0, SamplesFor(30)},
        {"partly played", {{69, 13}, {0, 4}, {69, 13}, {0, 4}}, 1000, SamplesFor(30)},
        {"a rest alone is no tone", {{0, 40}}, 0, 0},
        {"in the silence before the last tone", {{440, 2}, {0, 10}, {440, 2}}, SamplesFor(5), SamplesFor(14)},
        {"in the last silence", {{69, 13}, {0, 4}}, SamplesFor(13) + 10, 0},
    };
    for (const Case& c : cases) {
        pc98::Beeper beeper;
        // A tone played before lies in the queue's storage past what is queued.
        beeper.Queue({0, 1});
        beeper.Queue({69, 1});
        beeper.Skip(1000);
        ASSERT_EQ(beeper.Waiting(), 0);
        for (const TonePart& part : c.parts) beeper.Queue(part);
        beeper.Skip(c.skipped);
        const double expected = c.toneSamples == 0 ? 0.0 : (c.toneSamples - c.skipped) / 48000.0;
        EXPECT_DOUBLE_EQ(beeper.ToneSecondsLeft(), expected) << c.what;
    }
}

TEST(Beeper, HoldsThirtyEightPartsAndLetsEmptyOnesThrough) {
    pc98::Beeper beeper;
    for (int i = 0; i < pc98::kQueueParts; ++i) ASSERT_TRUE(beeper.Queue({440, 1})) << i;
    EXPECT_FALSE(beeper.Queue({440, 1}));
    EXPECT_TRUE(beeper.Queue({440, 0}));
    EXPECT_EQ(beeper.Waiting(), pc98::kQueueParts);
    beeper.Skip(SamplesFor(1));
    EXPECT_TRUE(beeper.Queue({880, 1}));
    EXPECT_FALSE(beeper.Queue({880, 1}));
}

TEST(Beeper, TheSoundThreadCanRenderWhileTheGameQueues) {
    pc98::Beeper beeper;
    std::atomic<bool> done{false};
    std::thread sound([&] {
        std::array<std::int16_t, 64> out;
        while (!done) beeper.Render(out);
        while (beeper.Waiting() > 0) beeper.Render(out);
    });
    const int total = 2000;
    for (int i = 0; i < total;) {
        if (beeper.Queue({i % 2 == 0 ? 0 : 100 + i, 1})) {
            ++i;
        } else {
            std::this_thread::yield();
        }
    }
    done = true;
    sound.join();
    const Parts history = beeper.TakeHistory();
    ASSERT_EQ(history.size(), static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) ASSERT_EQ(history[i].frequency, i % 2 == 0 ? 0 : 100 + i) << i;
}

TEST(Beeper, HistoryKeepsOnlyTheNewestParts) {
    pc98::Beeper beeper;
    const int total = pc98::kHistoryParts + 100;
    for (int i = 0; i < total; ++i) {
        beeper.Queue({i + 1, 1});
        beeper.Skip(SamplesFor(1) + 1);
    }
    const Parts history = beeper.TakeHistory();
    ASSERT_EQ(history.size(), static_cast<std::size_t>(pc98::kHistoryParts));
    EXPECT_EQ(history.front().frequency, 101);
    EXPECT_EQ(history.back().frequency, total);
    EXPECT_TRUE(beeper.TakeHistory().empty());
}

}  // namespace
