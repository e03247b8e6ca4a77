// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's front end on an invisible display, each test in a process
// of its own: a key ends the core's wait at once, a lost render device is
// made again and the frame shown again, and a held opened lock drops the
// presses queued before it.

#include "host/desktop/sdl_front_end.h"
#include "host/desktop/trace_file.h"
#include "pc98/host.h"
#include "pc98/keyboard.h"
#include "support/files.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The host on SDL's invisible display, with a sound device that plays nowhere.
bax::SdlFrontEnd& InvisibleHost(const bax::Settings& settings = {}) {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    auto* host = new bax::SdlFrontEnd(settings, Variables());
    pc98::AttachHost(host->Core());
    return *host;
}

void PushKey(SDL_Scancode scancode, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    SDL_PushEvent(&event);
}

// A second idle, then a key: it ends the wait at once, one already there
// when the wait starts as well as one that comes while it sleeps. Leaves
// with 0 when both did, 1 or 2 when one did not.
void KeysEndTheWait() {
    bax::Settings settings;
    settings.fast = true;
    bax::HostCore& core = InvisibleHost(settings).Core();
    for (int pass = 1; pass <= 2; ++pass) {
        const double idle = core.Now();
        while (core.Now() < idle + 1.2) core.Wait(core.Now() + 0.3);
        if (pass == 1) {
            PushKey(SDL_SCANCODE_UP, SDLK_UP);
        } else {
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                PushKey(SDL_SCANCODE_UP, SDLK_UP);
            }).detach();
        }
        const double start = core.Now();
        core.Wait(start + 30);
        if (core.Now() - start > 10 || ReadKey() != pc98::kKeyUp) std::_Exit(pass);
    }
    std::_Exit(0);
}

TEST(SdlFrontEndDeathTest, AKeyEndsTheWaitAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(KeysEndTheWait(), testing::ExitedWithCode(0), "");
}

// The trace's frame lines so far.
int FramesIn(const std::string& trace) {
    const std::string text = Contents(trace);
    int frames = 0;
    for (std::size_t at = text.find("frame "); at != std::string::npos; at = text.find("frame ", at + 1))
        ++frames;
    return frames;
}

// A render device lost (as Direct3D's is when the desktop changes) takes
// the window's texture with it: the host makes it again and shows the
// frame again, where a host that gave up would leave with status 2 and
// one that forgot would show nothing (status 6).
void LoseTheRenderDevice(const std::string& trace) {
    if (!bax::StartTraceFile(trace.c_str())) std::_Exit(7);
    bax::HostCore& core = InvisibleHost().Core();
    while (FramesIn(trace) == 0) core.Wait(core.Now() + 0.05);
    const int before = FramesIn(trace);
    SDL_Event event{};
    event.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&event);
    const double start = core.Now();
    while (FramesIn(trace) == before) {
        if (core.Now() - start > 30) std::_Exit(6);
        core.Wait(core.Now() + 0.05);
    }
    std::_Exit(0);
}

TEST(SdlFrontEndDeathTest, ARenderDeviceLostIsMadeAgainAndTheFrameShownAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempFolder folder;
    const std::string trace = folder / "trace";
    EXPECT_EXIT(LoseTheRenderDevice(trace), testing::ExitedWithCode(0), "");
}

// Held, the opened lock waits for a press that comes once it is shown: one
// already queued, as from the turn that opened it, is no answer. The answer
// is sent once the host has taken the queued press out of SDL's queue, so
// the test waits on that and not on time; a host that took the queued
// press as its answer ends the hold before the answer was sent (status 5).
std::atomic<bool> answerSent{false};

void HoldTheOpenedLock() {
    bax::Settings settings;
    settings.hold = true;
    bax::HostCore& core = InvisibleHost(settings).Core();
    core.Wait(core.Now() + 0.05);
    PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
    std::thread([] {
        SDL_Event waiting;
        while (SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        answerSent = true;
        PushKey(SDL_SCANCODE_SPACE, SDLK_SPACE);
        std::this_thread::sleep_for(std::chrono::seconds(60));
        std::_Exit(3);
    }).detach();
    core.Ending();
    std::_Exit(answerSent ? 0 : 5);
}

TEST(SdlFrontEndDeathTest, TheHeldOpenedLockTakesNoPressFromBeforeItWasShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HoldTheOpenedLock(), testing::ExitedWithCode(0), "");
}

}  // namespace
