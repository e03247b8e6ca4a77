// SPDX-License-Identifier: GPL-2.0-or-later
// The host on a desktop: a window showing the machine's monitor, the host
// keyboard as the machine's, and a sound device for the beeper. Everything
// runs on the game's thread except the sound device's callback.
#pragma once

#include "host/assists.h"
#include "host/controllers.h"
#include "host/settings.h"
#include "host/sound.h"
#include "platform/host.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace bax {

// Status of a run that could not start: no display, no window.
inline constexpr int kNoDisplayStatus = 2;

class SdlHost final : public pc98::Host {
public:
    // Opens the display, the window and the sound device. Without a display
    // or a window it says why in one line on stderr and leaves with status 2.
    explicit SdlHost(const Settings& settings, SelectedCells selectedCells = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    double Now() override;
    pc98::TimeOfDay Clock() override;
    void Wait(double deadline) override;
    // Shows the game's last screen (with BAX_FAST the opened lock was never
    // shown), and with BAX_HOLD keeps it until a key, click or button.
    void Ending() override;
    [[noreturn]] void Exit(int status) override;

private:
    // Returns true when a key for the game arrived.
    bool HandleEvents();
    bool HandleEvent(const SDL_Event& event);
    // Waits up to `ms` for the next event; false when none came.
    bool WaitForEvent(SDL_Event& event, int ms);
    void ToggleFullScreen();
    void ReadRefreshRate();
    // The run ends from outside the game: the window closed, a hang-up.
    [[noreturn]] void Leave();
    // Waits for the player's answer to the opened lock.
    void Hold();
    // The assists' marks as they should stand at `now`.
    Marks CurrentMarks(double now);
    // When the marks change by themselves next (the click's sign going out).
    double MarksDue(double now) const;
    // Presents the screen if it or the marks changed and a refresh has passed
    // since the last frame; returns when the next frame is due (infinity if none).
    double PresentIfDue(double now, const Marks& marks);
    void Present(double now, const Marks& marks);
    [[noreturn]] void Fail(const char* what);
    void Release();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Sound sound_;
    Controllers controllers_;

    std::vector<std::uint32_t> frame_;
    std::uint64_t shownVersion_ = 0;
    Marks shownMarks_;
    bool showClick_ = false;
    ClickSign clickSign_;
    SelectedCells selectedCells_;
    bool hold_ = false;
    bool leaving_ = false;   // the run is ending from outside: nothing to hold
    bool holding_ = false;   // waiting for the player after the opening
    bool answered_ = false;  // the player has answered the opened lock
    bool textureStale_ = true;  // the texture does not hold the screen yet
    bool redraw_ = true;        // the window needs drawing again
    double lastPresent_ = -1e9;
    bool presented_ = false;    // a frame has been shown
    double lastLook_ = -1e9;    // when the event queue was last drained
    bool quiet_ = false;        // the last wait timed out with no event
    double refreshInterval_ = 1.0 / 60.0;

    std::uint64_t counterStart_ = 0;
    double counterPeriod_ = 0;
};

}  // namespace bax
