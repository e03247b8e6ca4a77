// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's front end: a window showing the machine's monitor, the
// keyboard and game controllers as input, and a sound device for the
// beeper, all through SDL2. What to do with them is the host core's; this
// only carries events in and frames and samples out. The window, its events
// and the core run on the game's thread; three others serve it: SDL's sound
// device pulls the beeper's samples on its own, the controllers' reader
// (controllers.h) reads a plugged-in controller sixty times a second, and
// the system's voice (host/system/speech.h) speaks from a thread of its own.
#pragma once

#include "host/core/host_core.h"
#include "host/core/lookup.h"
#include "host/desktop/controllers.h"
#include "host/desktop/sound_device.h"
#include "host/system/speech.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace bax {

// Status of a run that could not start: no display, no window.
inline constexpr int kNoDisplayStatus = 2;

class SdlFrontEnd final : public FrontEnd {
public:
    // Opens the display, the window and the sound device. Without a display
    // or a window it says why in one line on stderr and leaves with status 2.
    SdlFrontEnd(const Settings& settings, const Lookup& environment);
    ~SdlFrontEnd() override;
    SdlFrontEnd(const SdlFrontEnd&) = delete;
    SdlFrontEnd& operator=(const SdlFrontEnd&) = delete;

    // The host the machine runs on.
    HostCore& Core() { return core_; }

    double Now() override;
    pc98::TimeOfDay Clock() override;
    void TakeInput() override;
    double Tend(double now) override;
    SoundOut Sound() override { return sound_.Playing() ? SoundOut::kPlaying : SoundOut::kNone; }
    double NextFrameAt(double now) override;
    void Show(const Frame& frame) override;
    void Sleep(double until, bool frameWaiting) override;
    void DropWaitingPresses() override;
    [[noreturn]] void Leave(int status) override;
    void Say(std::string_view text) override;

private:
    // The steps of opening, in order.
    void StartVideo(const Lookup& environment);
    void OpenWindow(const Settings& settings);
    void MakeTexture();
    void ListenForEvents();
    void OpenVoice(const Settings& settings);

    // Takes every event waiting; then the time of this look.
    void HandleEvents();
    void HandleEvent(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    // Reads the controllers; whether events now wait in SDL's queue.
    bool LookAtControllers();

    void ToggleFullScreen();
    void ReadRefreshRate();
    [[noreturn]] void Fail(const char* what);
    void Release();

    HostCore core_;
    Lookup environment_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SoundDevice sound_;
    Controllers controllers_;
    std::unique_ptr<sys::Speech> voice_;  // the spoken dials, when asked for

    bool textureStale_ = true;  // the texture does not hold the frame yet
    double lastPresent_ = -1e9;
    double lastLook_ = -1e9;  // when the event queue was last drained
    bool quiet_ = false;      // the last sleep ended with no event
    double refreshInterval_ = 1.0 / 60.0;
    std::uint64_t counterStart_ = 0;
    double counterPeriod_ = 0;
};

}  // namespace bax
