// SPDX-License-Identifier: GPL-2.0-or-later
// The host's sound when there is none: no driver, a device that cannot be
// opened, a device that goes away. One line on stderr each time, and the
// clock drains the beeper's queue in real time instead.
#include <gtest/gtest.h>

#include "host/sdl_host.h"
#include "host/settings.h"
#include "host/sound.h"
#include "platform/tones.h"
#include "support/system.h"
#include "support/temp_folder.h"
#include "support/test_host.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {


std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Sixteen quarter notes in the background, nearly four seconds at tempo
// 255; returns how long they last.
double QueueTones() {
    PlayTones("mb t255 l4 cdefgabcdefgabcd");
    return pc98::TheBeeper().SecondsLeft(pc98::kQueueParts);
}

TEST(SoundFault, WithoutADeviceOneLineAndTheClockDrainsTheQueueInRealTime) {
    const struct {
        const char* what;
        const char* driver;
        const char* file;
    } cases[] = {
        {"no such driver", "no-such-driver", nullptr},
        {"a device that cannot open", "disk", "missing/sound.raw"},  // in a folder of our own
    };
    const TempFolder folder("bax-sound");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        const std::string file = c.file ? folder / c.file : "";
        const Environment environment{{"SDL_AUDIODRIVER", c.driver},
                                      {"SDL_DISKAUDIOFILE", c.file ? file.c_str() : nullptr}};
        bax::Sound sound;
        testing::internal::CaptureStderr();
        sound.Open(100.0);
        const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_TRUE(lines[0].starts_with("bax: ")) << lines[0];
        EXPECT_NE(lines[0].find("silent"), std::string::npos) << lines[0];
        EXPECT_FALSE(sound.Playing());

        const double length = QueueTones();
        ASSERT_GT(length, 1.0);
        // A quarter at a time, the clock plays what the time gone allows, no
        // less and no more: the queue is not empty before its end.
        for (int quarter = 1; quarter <= 3; ++quarter) {
            SCOPED_TRACE(quarter);
            sound.Advance(100.0 + length * quarter / 4);
            EXPECT_GT(pc98::TheBeeper().Waiting(), 0);
            EXPECT_NEAR(pc98::TheBeeper().SecondsLeft(pc98::kQueueParts), length * (4 - quarter) / 4, 0.05);
        }
        // A moment past its end, it is.
        sound.Advance(100.0 + length + 0.01);
        EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
        sound.Close();
    }
}

TEST(SoundFault, ALostDeviceIsReportedOnceAndOnlyWhenItIsOurs) {
    TestHost host;
    const Environment environment{{"SDL_AUDIODRIVER", "dummy"}, {"SDL_DISKAUDIOFILE", nullptr}};
    bax::Sound sound;
    testing::internal::CaptureStderr();
    sound.Open(0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(sound.Playing());

    // SDL numbers its devices from 1 or 2: ours is the one playing. Every
    // other device's removal is none of ours, and ours is said once.
    SDL_AudioDeviceID ours = 0;
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) {
        if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING) ours = device;
    }
    ASSERT_NE(ours, 0u);
    testing::internal::CaptureStderr();
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) {
        if (device != ours) sound.DeviceRemoved(device, 5.0);
    }
    EXPECT_TRUE(sound.Playing()) << "another device's removal silenced ours";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) sound.DeviceRemoved(device, 5.0);
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) sound.DeviceRemoved(device, 5.0);
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("bax: ")) << lines[0];
    EXPECT_NE(lines[0].find("silent"), std::string::npos) << lines[0];
    EXPECT_FALSE(sound.Playing());

    // From then on the clock plays the tones.
    pc98::TheBeeper().Stop();
    const double length = QueueTones();
    sound.Advance(5.0 + length + 0.01);
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    sound.Close();
}

// The real host hands SDL's word of a removed device to the sound: a
// capture device's is none of ours, our own's silences it with one line.
void LoseTheRealHostsSoundDevice() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    auto* host = new bax::SdlHost(bax::Settings{});
    host->Wait(host->Now() + 0.05);
    SDL_AudioDeviceID ours = 0;
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) {
        if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING) ours = device;
    }
    if (ours == 0) std::_Exit(4);
    const auto removed = [&](bool capture) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = ours;
        event.adevice.iscapture = capture ? 1 : 0;
        SDL_PushEvent(&event);
        host->Wait(host->Now() + 0.05);
    };
    testing::internal::CaptureStderr();
    removed(true);
    const bool captureIgnored = testing::internal::GetCapturedStderr().empty();
    testing::internal::CaptureStderr();
    removed(false);
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
    const bool oursSaid = lines.size() == 1 && lines[0].find("silent") != std::string::npos;
    std::_Exit(captureIgnored && oursSaid ? 0 : 5);
}

TEST(SoundFaultDeathTest, TheRealHostSilencesOnlyItsOwnRemovedDevice) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoseTheRealHostsSoundDevice(), testing::ExitedWithCode(0), "");
}

}  // namespace
