// SPDX-License-Identifier: GPL-2.0-or-later
// The host core with a front end of simulated time: what a key does, when
// a frame is shown and with which marks, the held keys' repeat, the hold
// of the opened lock, and the beeper without a sound device.

#include "game/lock.h"
#include "host/core/host_core.h"
#include "pc98/keyboard.h"
#include "pc98/screen.h"
#include "pc98/tones.h"
#include "support/fake_front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using bax::Key;

const std::vector<std::string> kPractice = {"1234"};

// The seven turns that open `bax 1234` (dials 2 3 4 5), from `start`, a
// tenth of a second apart.
void OpenThePracticeLock(FakeFrontEnd& front, double start) {
    const Key keys[] = {Key::kDown, Key::kRight, Key::kDown, Key::kRight,
                        Key::kDown, Key::kRight, Key::kDown};
    for (Key key : keys) {
        front.KeyAt(start, key);
        start += 0.1;
    }
}

bool Open() {
    for (int i = 1; i <= kDials; ++i)
        if (Dial[i] != Combination[i]) return false;
    return true;
}

bax::Settings Fast(bool hold = false) {
    bax::Settings settings;
    settings.fast = true;
    settings.hold = hold;
    return settings;
}

bax::KeyPress Pressed(Key key, bool alt = false) {
    bax::KeyPress press;
    press.place = key;
    press.named = key;
    press.alt = alt;
    return press;
}

TEST(HostCore, TheRunEndsAfterTheOpeningUnlessHeld) {
    FakeFrontEnd front(Fast());
    OpenThePracticeLock(front, 0.5);
    EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
    EXPECT_TRUE(Open());
    EXPECT_NEAR(front.now, 1.1, 0.02) << "the run should end with the last turn";
    EXPECT_EQ(front.drops, 0);
}

// The pace changed while the game runs (a page's or a frontend's options)
// takes effect at once: from the machine's pace, with the title's two
// seconds still to come, to none, which lets the seven turns open the lock
// as they come.
TEST(HostCore, ThePaceChangedWhileTheGameRunsTakesEffectAtOnce) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the pace left out at 0.1 s" : "the machine's pace throughout");
        FakeFrontEnd front;
        if (changed) front.At(0.1, [](bax::HostCore& core) { core.ChangeSettings(Fast()); });
        OpenThePracticeLock(front, 0.5);
        EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
        EXPECT_TRUE(Open());
        if (changed)
            EXPECT_NEAR(front.now, 1.1, 0.02);
        else
            EXPECT_GT(front.now, 2.5) << "the title's and the opening's pace were left out";
    }
}

// The held opened lock: what answers it ends the run at once; what does not
// leaves it held until the answer that comes later.
TEST(HostCore, WhatAnswersTheHeldOpenedLock) {
    using Input = std::function<void(bax::HostCore&)>;
    struct Case {
        const char* what;
        Input input;
        bool answers;
    };
    const Case cases[] = {
        {"a key", [](bax::HostCore& core) { core.Key(Pressed(Key::kSpace), false); }, true},
        {"a cursor key", [](bax::HostCore& core) { core.Key(Pressed(Key::kUp), false); }, true},
        {"a click or a tap", [](bax::HostCore& core) { core.Press(); }, true},
        {"an on-screen key", [](bax::HostCore& core) { core.Button(7, bax::Direction::kLeft, true); }, true},
        {"a d-pad's button", [](bax::HostCore& core) { core.Pad(7, bax::PadButton::kLeft, true); }, true},
        {"a controller's repeat button",
         [](bax::HostCore& core) { core.Pad(7, bax::PadButton::kRepeat, true); }, true},
        {"a controller's other button",
         [](bax::HostCore& core) { core.Pad(7, bax::PadButton::kOther, true); }, true},
        {"the window closed", [](bax::HostCore& core) { core.CloseRequested(); }, true},
        {"a key's repeat", [](bax::HostCore& core) { core.Key(Pressed(Key::kDown), true); }, false},
        {"F12",
         [](bax::HostCore& core) {
             EXPECT_EQ(core.Key(Pressed(Key::kF12), false), bax::HostKey::kScreenshot);
         },
         false},
        {"Alt+Enter",
         [](bax::HostCore& core) {
             EXPECT_EQ(core.Key(Pressed(Key::kReturn, true), false), bax::HostKey::kFullScreen);
         },
         false},
        {"a stick pushed", [](bax::HostCore& core) { core.Stick(7, bax::StickAxis::kX, 1.0); }, false},
        {"an on-screen key let go", [](bax::HostCore& core) { core.Button(8, bax::Direction::kUp, false); },
         false},
        {"a d-pad's button let go", [](bax::HostCore& core) { core.Pad(8, bax::PadButton::kUp, false); },
         false},
        {"a controller's other button let go",
         [](bax::HostCore& core) { core.Pad(8, bax::PadButton::kOther, false); }, false},
        {"a controller's repeat button let go",
         [](bax::HostCore& core) { core.Pad(8, bax::PadButton::kRepeat, false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFrontEnd front(Fast(true));
        OpenThePracticeLock(front, 0.5);
        front.At(5.0, c.input);
        front.At(9.0, [](bax::HostCore& core) { core.Press(); });
        EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
        EXPECT_TRUE(Open());
        EXPECT_NEAR(front.now, c.answers ? 5.0 : 9.0, 0.3);
        EXPECT_EQ(front.drops, 1);
    }
}

// A press already waiting when the opened lock is shown (pressed while the
// game was busy opening it) is no answer: the core has the front end drop it.
TEST(HostCore, APressWaitingWhenTheHoldBeginsIsDropped) {
    FakeFrontEnd front(Fast(true));
    OpenThePracticeLock(front, 0.5);
    front.onShow = [&front] {
        if (Open()) front.At(front.now, [](bax::HostCore& core) { core.Key(Pressed(Key::kSpace), false); });
    };
    front.At(7.0, [](bax::HostCore& core) { core.Press(); });
    EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
    EXPECT_NEAR(front.now, 7.0, 0.3);
    EXPECT_EQ(front.drops, 1);
}

TEST(HostCore, HostKeysNeverReachTheGameAndARepeatIsAKey) {
    FakeFrontEnd front(Fast());
    front.At(0.5, [](bax::HostCore& core) {
        EXPECT_EQ(core.Key(Pressed(Key::kF12), false), bax::HostKey::kScreenshot);
        EXPECT_EQ(core.Key(Pressed(Key::kF12), true), bax::HostKey::kNone) << "a held F12 takes one picture";
        EXPECT_EQ(core.Key(Pressed(Key::kReturn, true), false), bax::HostKey::kFullScreen);
        EXPECT_EQ(core.Key(Pressed(Key::kReturn, true), true), bax::HostKey::kNone);
        // A held cursor key is read once per repeat, as the machine's keyboard repeats.
        EXPECT_EQ(core.Key(Pressed(Key::kUp), false), bax::HostKey::kNone);
        EXPECT_EQ(core.Key(Pressed(Key::kUp), true), bax::HostKey::kNone);
    });
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    // Dial 1 of `bax 1234` stood at 2: the two turns give 4, and nothing else moved.
    EXPECT_EQ(Dial[1], 4);
    EXPECT_EQ(Dial[2], 3);
    EXPECT_EQ(Selected, 1);
}

TEST(HostCore, AHeldDirectionIsOneKeyThenTheKeyboardsRepeat) {
    FakeFrontEnd front(Fast());
    front.At(1.0, [](bax::HostCore& core) { core.Button(1, bax::Direction::kUp, true); });
    // Held for 0.99 s: the key, then repeats from half a second on, thirty a second.
    front.At(1.99, [](bax::HostCore& core) { core.Button(1, bax::Direction::kUp, false); });
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    // Dial 1 started at 2: one press and fifteen repeats turn it 16 steps.
    EXPECT_EQ(Dial[1], static_cast<float>((2 + 16) % 10));
}

// A controller's buttons as every front end hands them over: the d-pad's
// pick and turn the dials, the repeat button asks for the four dials again,
// and any other button, down or up, gives the game nothing.
TEST(HostCore, AControllersButtonsAreTheCursorKeysTheRepeatOrNothingForTheGame) {
    bax::Settings settings = Fast();
    settings.speak = true;
    FakeFrontEnd front(settings);
    double at = 1.0;
    for (bax::PadButton button :
         {bax::PadButton::kOther, bax::PadButton::kDown, bax::PadButton::kRight, bax::PadButton::kUp,
          bax::PadButton::kOther, bax::PadButton::kLeft, bax::PadButton::kRepeat}) {
        front.At(at, [button](bax::HostCore& core) { core.Pad(3, button, true); });
        front.At(at + 0.1, [button](bax::HostCore& core) { core.Pad(3, button, false); });
        at += 0.5;
    }
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);
    // `bax 1234` starts at 2 3 4 5: dial 1 down, dial 2 up, back to dial 1.
    EXPECT_EQ(Dial[1], 1);
    EXPECT_EQ(Dial[2], 4);
    EXPECT_EQ(Selected, 1);
    std::vector<std::string> said;
    for (const auto& words : front.said)
        if (!words.text.empty()) said.push_back(words.text);
    EXPECT_EQ(said, (std::vector<std::string>{"Dials 2 3 4 5, dial 1 picked", "1", "Dial 2, 3", "4",
                                              "Dial 1, 1", "Dials 1 4 4 5, dial 1 picked"}));
}

TEST(HostCore, AFrameWhenTheScreenOrTheMarksChangeAndNoMoreThanTheFrontEndTakes) {
    bax::Settings settings;  // paced: the title takes its time
    settings.showSelected = true;
    FakeFrontEnd front(settings);
    front.frameInterval = 1.0 / 60.0;
    front.keepPixels = true;
    front.At(4.0, [](bax::HostCore& core) { core.Key(Pressed(Key::kRight), false); });
    front.At(5.0, [](bax::HostCore& core) { core.Redraw(); });
    EXPECT_THROW(RunProgram(kPractice), OutOfKeys);

    ASSERT_GT(front.frames.size(), 8u);
    for (std::size_t i = 1; i < front.frames.size(); ++i) {
        const auto& shown = front.frames[i];
        EXPECT_GE(shown.time - front.frames[i - 1].time, front.frameInterval - 1e-9) << "frame " << i;
        const bool asked = std::fabs(shown.time - 5.0) < 0.05;
        EXPECT_TRUE(shown.frame.screenChanged || shown.frame.marksChanged || asked)
            << "frame " << i << " at " << shown.time;
    }
    // The mark moved to dial 2 with the key at once, though the machine's
    // screen did not change; the redraw asked for showed the same again.
    const auto moved = std::find_if(front.frames.begin(), front.frames.end(),
                                    [](const auto& shown) { return shown.time >= 4.0; });
    ASSERT_NE(moved, front.frames.end());
    EXPECT_LT(moved->time, 4.02);
    EXPECT_TRUE(moved->frame.marked && moved->frame.marksChanged && !moved->frame.screenChanged);
    const auto redrawn = moved + 1;
    ASSERT_NE(redrawn, front.frames.end());
    EXPECT_NEAR(redrawn->time, 5.0, 0.02);
    EXPECT_EQ(redrawn->pixels, moved->pixels);
    // The bar under dial 2's digit (x 296-311, y 240) is in what the player
    // saw, never in the machine's screen.
    std::vector<std::uint32_t> machine(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(pc98::TheScreen(), machine);
    const std::size_t under = 240 * pc98::kWidth + 300;
    EXPECT_EQ(moved->pixels[under], bax::kSelectedColour);
    EXPECT_NE(machine[under], bax::kSelectedColour);
    EXPECT_TRUE(std::equal(front.frames.back().frame.screen.begin(), front.frames.back().frame.screen.end(),
                           machine.begin()));
}

// Sixteen quarter notes in the background, nearly four seconds at tempo
// 255; returns how long they last.
double QueueTones() {
    PlayTones("mb t255 l4 cdefgabcdefgabcd");
    return pc98::TheBeeper().SecondsLeft(pc98::kQueueParts);
}

TEST(HostCore, WithoutASoundDeviceTheClockDrainsTheBeeperInRealTime) {
    FakeFrontEnd front(Fast());
    front.sound = bax::SoundOut::kNone;
    front.patience = 1e9;
    front.now = 100.0;
    const double length = QueueTones();
    ASSERT_GT(length, 1.0);
    bax::HostCore& core = front.core();
    core.Wait(100.0);  // the clock starts with the first look
    // A quarter at a time, the clock plays what the time gone allows, no
    // less and no more: the queue is not empty before its end.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        SCOPED_TRACE(quarter);
        core.Wait(100.0 + length * quarter / 4);
        EXPECT_GT(pc98::TheBeeper().Waiting(), 0);
        EXPECT_NEAR(pc98::TheBeeper().SecondsLeft(pc98::kQueueParts), length * (4 - quarter) / 4, 0.05);
    }
    core.Wait(100.0 + length + 0.01);
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);

    // A device that is about to start: the clock lags behind, so that the
    // first sound is still there to be heard.
    pc98::TheBeeper().Stop();
    front.sound = bax::SoundOut::kStarting;
    const double start = front.now;
    QueueTones();
    core.Wait(start + 0.25);
    EXPECT_NEAR(pc98::TheBeeper().SecondsLeft(pc98::kQueueParts), length, 0.01);
    core.Wait(start + 1.3);
    EXPECT_NEAR(pc98::TheBeeper().SecondsLeft(pc98::kQueueParts), length - 1.0, 0.05);

    // Played by a device, the clock leaves the queue to it.
    pc98::TheBeeper().Stop();
    front.sound = bax::SoundOut::kPlaying;
    QueueTones();
    const std::size_t before = front.sound_played.size();
    core.Wait(front.now + 0.5);
    EXPECT_NEAR(static_cast<double>(front.sound_played.size() - before) / pc98::kSampleRate, 0.5, 0.01);
    EXPECT_NEAR(pc98::TheBeeper().SecondsLeft(pc98::kQueueParts), length - 0.5, 0.05);
}

TEST(HostCore, TheVolumeScalesWhatTheDeviceGets) {
    bax::Settings settings = Fast();
    for (int volume : {100, 40, 0}) {
        settings.volume = volume;
        FakeFrontEnd front(settings);
        PlayTones("mb l4 n40");
        std::vector<std::int16_t> samples(4800);
        front.core().RenderSound(samples);
        const auto loudest = *std::max_element(samples.begin(), samples.end());
        EXPECT_EQ(loudest, pc98::kToneAmplitude * volume / 100) << volume;
        pc98::TheBeeper().Stop();
    }
}

TEST(HostCore, ClosingTheWindowEndsTheRunAsTheGamesOwnEndDoes) {
    FakeFrontEnd front(Fast());
    front.At(2.0, [](bax::HostCore& core) { core.CloseRequested(); });
    EXPECT_EQ(RunUntilEnd([] { RunProgram(kPractice); }), 0);
    EXPECT_NEAR(front.now, 2.0, 0.02);
    EXPECT_FALSE(pc98::TheScreen().graphicsOn) << "the end of the run did not go its way";
}

}  // namespace
