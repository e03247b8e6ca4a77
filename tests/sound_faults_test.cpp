// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's sound when there is none: no driver, a device that cannot
// be opened, a device that goes away. One line on stderr each time, and the
// front end tells the core that nothing plays the beeper (the core's clock
// then drains the queue, as the core's tests show).
#include <gtest/gtest.h>

#include "host/desktop/sdl_front_end.h"
#include "host/desktop/sound_device.h"
#include "pc98/tones.h"
#include "support/fake_front_end.h"
#include "support/system.h"
#include "support/temp_folder.h"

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

TEST(SoundFault, WithoutADeviceOneLineAndNothingPlays) {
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
        FakeFrontEnd front;
        const std::string file = c.file ? folder / c.file : "";
        const Environment environment{{"SDL_AUDIODRIVER", c.driver},
                                      {"SDL_DISKAUDIOFILE", c.file ? file.c_str() : nullptr}};
        bax::SoundDevice sound(front.core());
        testing::internal::CaptureStderr();
        sound.Open();
        const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_TRUE(lines[0].starts_with("bax: ")) << lines[0];
        EXPECT_NE(lines[0].find("silent"), std::string::npos) << lines[0];
        EXPECT_FALSE(sound.Playing());

        sound.Close();
    }
}

TEST(SoundFault, ALostDeviceIsReportedOnceAndOnlyWhenItIsOurs) {
    FakeFrontEnd front;
    const Environment environment{{"SDL_AUDIODRIVER", "dummy"}, {"SDL_DISKAUDIOFILE", nullptr}};
    bax::SoundDevice sound(front.core());
    testing::internal::CaptureStderr();
    sound.Open();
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
        if (device != ours) sound.DeviceRemoved(device);
    }
    EXPECT_TRUE(sound.Playing()) << "another device's removal silenced ours";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) sound.DeviceRemoved(device);
    for (SDL_AudioDeviceID device = 1; device <= 64; ++device) sound.DeviceRemoved(device);
    const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("bax: ")) << lines[0];
    EXPECT_NE(lines[0].find("silent"), std::string::npos) << lines[0];
    EXPECT_FALSE(sound.Playing());

    sound.Close();
}

// The real host hands SDL's word of a removed device to the sound: a
// capture device's is none of ours, our own's silences it with one line.
void LoseTheRealHostsSoundDevice() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    auto* front = new bax::SdlFrontEnd(bax::Settings{}, Variables());
    bax::HostCore& host = front->Core();
    host.Wait(host.Now() + 0.05);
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
        host.Wait(host.Now() + 0.05);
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
