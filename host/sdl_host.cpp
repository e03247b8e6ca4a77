// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl_host.h"

#include "host/keys.h"
#include "host/screenshot.h"
#include "host/system.h"
#include "host/trace.h"
#include "host/window_fit.h"
#include "host/window_icon.h"
#include "platform/end.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/tones.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace bax {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The first line of `text` without its line end; empty when there is none.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}
constexpr double kLookInterval = 0.1;  // seconds
constexpr int kControllerLook = 5;     // milliseconds

// Whether the player's SDL_VIDEODRIVER names `driver` among its choices.
bool DriverRequested(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) return false;
    std::string_view list = asked;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string_view name = list.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name.size() == std::string_view(driver).size() &&
            SDL_strncasecmp(name.data(), driver, name.size()) == 0)
            return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The largest whole scale, up to the one asked for, whose window fits the
// desktop; when the player asked for more, one line says so.
int FittingScale(const Settings& settings) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return settings.scale;
    const ScaleChoice choice = FitScale(settings.scale, settings.scaleAsked, usable.w, usable.h);
    if (!choice.line.empty()) std::fprintf(stderr, "%s\n", choice.line.c_str());
    return choice.scale;
}

// The lock, as the installed icons show it.
void SetIcon(SDL_Window* window) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// The player's SDL_VIDEODRIVER first; else the system's choice.
void ChooseVideoDrivers() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
    if (const char* drivers = sys::VideoDriversToTry()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
}

}  // namespace

SdlHost::SdlHost(const Settings& settings, SelectedCells selectedCells)
    : showClick_(settings.showClick),
      selectedCells_(settings.showSelected ? std::move(selectedCells) : SelectedCells{}),
      hold_(settings.hold) {
    // Nearest-neighbour scaling keeps the machine's pixels square and sharp;
    // no vsync, as a blocked present would hold up the game.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    ChooseVideoDrivers();

    sys::HeldStderr held;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        held.Release();
        sys::ReportFailure(std::string("bax: cannot start the video (") + SDL_GetError() + ")");
        std::exit(kNoDisplayStatus);
    }
    counterStart_ = SDL_GetPerformanceCounter();
    counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());

    // Without a display SDL quietly opens an invisible one, and the game
    // would wait for keys that can never come.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string said = held.Release();
    for (const char* invisible : {"offscreen", "dummy"}) {
        if (driver != nullptr && SDL_strcasecmp(driver, invisible) == 0 &&
            !DriverRequested(invisible)) {
            const std::string why = FirstLine(said);
            if (why.empty()) {
                sys::ReportFailure("bax: no display could be opened (is DISPLAY set? SDL_VIDEODRIVER "
                                   "can name another video driver)");
            } else {
                sys::ReportFailure("bax: no display could be opened (" + why + ")");
            }
            Release();
            std::exit(kNoDisplayStatus);
        }
    }
    std::fputs(said.c_str(), stderr);

    const int scale = FittingScale(settings);
    // On a desktop scaled for a dense display the window is as large as
    // elsewhere, and the screen is drawn in its device pixels, whole and sharp.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("BAX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               pc98::kWidth * scale, pc98::kHeight * scale, flags);
    if (window_ == nullptr) Fail("the window cannot be opened");

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) Fail("the window cannot be drawn in");
    // Only now: a renderer that draws with OpenGL makes the X window again,
    // and the new one carries none of the size hints given to the old.
    SDL_SetWindowMinimumSize(window_, pc98::kWidth, pc98::kHeight);
    SetIcon(window_);

    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 pc98::kWidth, pc98::kHeight);
    if (texture_ == nullptr) Fail("the window cannot be drawn in");
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    frame_.resize(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    ReadRefreshRate();

    // The keys are translated here, so text input and its input method stay
    // off; mouse movement would only wake the wait for nothing.
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);

    sys::CatchEndRequests();
    sound_.SetVolume(settings.volume);
    sound_.Open(Now());
}

SdlHost::~SdlHost() { Release(); }

void SdlHost::Release() {
    controllers_.Close();
    sound_.Close();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (SDL_WasInit(0) != 0) SDL_Quit();
}

void SdlHost::Fail(const char* what) {
    // SDL does not always say why (a window refused for a visual the server
    // lacks): then the line ends with what failed, not with empty brackets.
    const std::string why = SDL_GetError();
    sys::ReportFailure(std::string("bax: ") + what + (why.empty() ? "" : " (" + why + ")"));
    Release();
    std::fflush(stderr);
    std::exit(kNoDisplayStatus);
}

double SdlHost::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) * counterPeriod_;
}

pc98::TimeOfDay SdlHost::Clock() { return sys::LocalTimeOfDay(); }

void SdlHost::Wait(double deadline) {
    // Every look at the queue costs a round of reads from the X server, and
    // the dial loop waits sixty times a second. When the last wait ended a
    // moment ago with nothing, there is nothing to look at yet: SDL's sleep
    // below still sees whatever arrives. A full look at least every tenth of
    // a second all the same, so that nothing lies unseen for long.
    bool key = false;
    if (!quiet_ || Now() - lastLook_ >= kLookInterval) key = HandleEvents();
    quiet_ = false;
    for (;;) {
        if (sys::EndRequested()) Leave();
        const double now = Now();
        sound_.Advance(now);
        const double frameDue = PresentIfDue(now, CurrentMarks(now));
        // Looking for controllers takes a while (SDL goes through the
        // system's devices): only once the window shows its first frame.
        if (presented_) controllers_.Open();
        key = controllers_.Repeat(now) || key;
        // A key goes back to the game at once, so that it answers the player
        // within the frame; the frame it draws is shown at the next wait.
        if (key || now >= deadline) return;
        const double until = std::min({deadline, frameDue, controllers_.NextRepeat(), MarksDue(now)});
        // Whole milliseconds, rounded up so as never to spin short of the
        // deadline; a short cap keeps a hang-up from waiting on a long sleep.
        const int ms = std::clamp(static_cast<int>(std::ceil((until - now) * 1000.0)), 1, 250);
        SDL_Event event;
        if (WaitForEvent(event, ms)) {
            // Both run: the rest of the queue is taken in even after a key.
            const bool first = HandleEvent(event);
            key = HandleEvents() || first;
        } else {
            quiet_ = true;
        }
    }
}

bool SdlHost::WaitForEvent(SDL_Event& event, int ms) {
    // SDL's own wait looks at a plugged-in controller a thousand times a
    // second, as a controller tells nothing by itself; with one there the
    // host looks every few milliseconds instead, and the processor sleeps
    // in between.
    if (controllers_.Count() == 0) return SDL_WaitEventTimeout(&event, ms) != 0;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        if (SDL_PollEvent(&event) != 0) return true;
        const int left = ms - static_cast<int>(SDL_GetTicks() - start);
        if (left <= 0) return false;
        SDL_Delay(static_cast<Uint32>(std::min(left, kControllerLook)));
    }
}

void SdlHost::Ending() {
    if (leaving_) return;
    const double now = Now();
    Present(now, CurrentMarks(now));
    if (hold_) Hold();
}

void SdlHost::Hold() {
    holding_ = true;
    answered_ = false;
    // A press from before the opened lock was shown is no answer to it.
    SDL_PumpEvents();
    for (const Uint32 type : {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, SDL_JOYBUTTONDOWN,
                              SDL_CONTROLLERBUTTONDOWN})
        SDL_FlushEvent(type);
    while (!answered_ && !sys::EndRequested()) {
        const double now = Now();
        sound_.Advance(now);
        const double frameDue = PresentIfDue(now, CurrentMarks(now));
        const double until = std::min({frameDue, MarksDue(now), now + 0.25});
        const int ms = std::clamp(static_cast<int>(std::ceil((until - now) * 1000.0)), 1, 250);
        SDL_Event event;
        if (WaitForEvent(event, ms)) {
            HandleEvent(event);
            HandleEvents();
        }
    }
    holding_ = false;
}

void SdlHost::Leave() {
    leaving_ = true;
    EndProgram();
}

Marks SdlHost::CurrentMarks(double now) {
    Marks marks;
    if (showClick_) {
        const std::vector<pc98::TonePart> sounded = pc98::TheBeeper().TakeHistory();
        const bool begun = std::any_of(sounded.begin(), sounded.end(),
                                       [](const pc98::TonePart& part) { return part.frequency > 0; });
        clickSign_.Follow(now, pc98::TheBeeper().ToneSecondsLeft(), begun);
        marks.click = clickSign_.Lit(now);
    }
    if (selectedCells_) marks.selected = selectedCells_();
    return marks;
}

double SdlHost::MarksDue(double now) const {
    return showClick_ && clickSign_.Lit(now) ? clickSign_.Until() : kNever;
}

void SdlHost::Exit(int status) {
    Release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

bool SdlHost::HandleEvents() {
    lastLook_ = Now();
    bool key = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) key = HandleEvent(event) || key;
    return key;
}

bool SdlHost::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // Closing the window ends the run as the game's own end does;
            // on the opened lock it is the player's answer.
            if (holding_) {
                answered_ = true;
                return false;
            }
            Leave();
        case SDL_KEYDOWN: {
            // F12 is the host's screenshot key: the game never sees it.
            if (event.key.keysym.sym == SDLK_F12) {
                if (event.key.repeat == 0) TakeScreenshot();
                return false;
            }
            if (IsFullScreenToggle(event.key.keysym)) {
                if (event.key.repeat == 0) ToggleFullScreen();
                return false;
            }
            // A key held on from the turn that opened the lock repeats, and
            // is no answer.
            if (holding_) {
                if (event.key.repeat == 0) answered_ = true;
                return false;
            }
            const std::string key = MachineKey(event.key.keysym);
            if (key.empty()) return false;
            pc98::PushKey(key);
            trace::Key();
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_JOYBUTTONDOWN:
            if (holding_) answered_ = true;
            return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    ReadRefreshRate();
                    redraw_ = true;
                    break;
                default:
                    break;
            }
            return false;
        case SDL_AUDIODEVICEREMOVED:
            if (event.adevice.iscapture == 0) sound_.DeviceRemoved(event.adevice.which, Now());
            return false;
        case SDL_RENDER_TARGETS_RESET:
            redraw_ = true;
            return false;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: {
            const Controllers::Outcome outcome = controllers_.HandleEvent(event, Now());
            // On the opened lock any of a controller's buttons is the player's answer.
            if (holding_) {
                if (event.type == SDL_CONTROLLERBUTTONDOWN) answered_ = true;
                return false;
            }
            return outcome == Controllers::Outcome::kKey;
        }
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the device: make it again and refill it.
            if (texture_ != nullptr) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, pc98::kWidth, pc98::kHeight);
            if (texture_ == nullptr) Fail("the window cannot be drawn in");
            SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
            textureStale_ = true;
            redraw_ = true;
            return false;
        default:
            return false;
    }
}

void SdlHost::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void SdlHost::ReadRefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
        refreshInterval_ = 1.0 / mode.refresh_rate;
    else
        refreshInterval_ = 1.0 / 60.0;
}

double SdlHost::PresentIfDue(double now, const Marks& marks) {
    const bool changed = textureStale_ || pc98::TheScreen().version != shownVersion_ ||
                         marks != shownMarks_;
    if (!changed && !redraw_) return kNever;
    // One frame per refresh at most: a screen that changes again sooner is
    // shown when the refresh is up.
    const double due = lastPresent_ + refreshInterval_;
    if (now < due) return due;
    Present(now, marks);
    return kNever;
}

void SdlHost::Present(double now, const Marks& marks) {
    const pc98::Screen& screen = pc98::TheScreen();
    if (textureStale_ || screen.version != shownVersion_ || marks != shownMarks_) {
        // The marks go over the composed screen, never into the machine's.
        pc98::Compose(screen, frame_);
        DrawMarks(marks, frame_);
        for (std::uint32_t& pixel : frame_) pixel |= 0xFF000000u;
        SDL_UpdateTexture(texture_, nullptr, frame_.data(),
                          pc98::kWidth * static_cast<int>(sizeof(std::uint32_t)));
        shownVersion_ = screen.version;
        shownMarks_ = marks;
        textureStale_ = false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // In the window's device pixels, which a dense display has more of.
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
    const Placement place = PlaceScreen(width, height);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    if (place.width > 0 && place.height > 0) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    trace::Frame();
    lastPresent_ = now;
    presented_ = true;
    redraw_ = false;
}

}  // namespace bax
