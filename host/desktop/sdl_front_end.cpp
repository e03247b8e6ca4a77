// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/sdl_front_end.h"

#include "host/core/texts.h"
#include "host/desktop/screenshot.h"
#include "host/desktop/sdl_keys.h"
#include "host/desktop/window_fit.h"
#include "host/desktop/window_icon.h"
#include "host/desktop/x_display.h"
#include "host/system/system.h"
#include "pc98/screen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace bax {
namespace {

constexpr double kLookInterval = 0.1;  // seconds

// The first line of `text` without its line end; empty when there is none.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// Whether the player's SDL_VIDEODRIVER names `driver` among its choices.
bool DriverRequested(const char* asked, const char* driver) {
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
    if (!choice.line.empty()) sys::WriteLine(choice.line);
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

// Whole milliseconds to `until`, rounded up so as never to spin short of
// it; a short cap keeps a hang-up from waiting on a long sleep.
int MillisecondsTo(double until, double now) {
    return std::clamp(static_cast<int>(std::ceil((until - now) * 1000.0)), 1, 250);
}

}  // namespace

SdlFrontEnd::SdlFrontEnd(const Settings& settings, const Lookup& environment)
    : core_(*this, settings), environment_(environment), sound_(core_), controllers_(core_) {
    StartVideo(environment);
    OpenWindow(settings);
    MakeTexture();
    ListenForEvents();
    sys::CatchEndRequests();
    sound_.Open();
    OpenVoice(settings);
}

void SdlFrontEnd::OpenVoice(const Settings& settings) {
    if (!settings.speak) return;
    std::string why;
    voice_ = sys::Speech::Open(LanguageInUse(), why);
    if (!voice_)
        sys::WriteLine("bax: " + Fill(_("the dials cannot be spoken ({why}); the game plays on"),
                                      {{"why", _(why.c_str())}}));
}

void SdlFrontEnd::Say(std::string_view text) {
    if (!voice_) return;
    if (text.empty())
        voice_->Hush();
    else
        voice_->Say(text);
}

SdlFrontEnd::~SdlFrontEnd() { Release(); }

void SdlFrontEnd::StartVideo(const Lookup& environment) {
    // Nearest-neighbour scaling keeps the machine's pixels square and sharp;
    // no vsync, as a blocked present would hold up the game.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // The player's SDL_VIDEODRIVER first; else the system's choice.
    const char* asked = environment("SDL_VIDEODRIVER");
    const char* drivers = asked != nullptr ? asked : sys::VideoDriversToTry(environment);
    if (asked == nullptr && drivers != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
    // SDL's own order starts with X11 too.
    const char* display = environment("DISPLAY");
    const bool triesX =
        display != nullptr && *display != 0 && (drivers == nullptr || DriverRequested(drivers, "x11"));

    for (int tries = 1;; ++tries) {
        sys::HeldStderr held;
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        const std::string error = started ? std::string() : SDL_GetError();
        // Without a display SDL quietly opens an invisible one, and the game
        // would wait for keys that can never come.
        const char* driver = started ? SDL_GetCurrentVideoDriver() : nullptr;
        const bool invisible =
            driver != nullptr && !DriverRequested(asked, driver) &&
            (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
        const std::string said = held.Release();
        if (started && !invisible) {
            std::fputs(said.c_str(), stderr);
            break;
        }
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);

        // The X display did not open: SDL says nothing of why, libxcb and
        // the socket do; a failure that may pass is tried again a moment later.
        std::string why = FirstLine(said);
        if (triesX) {
            const XDisplayFailure failure = JudgeXDisplayFailure(display, sys::LookForXServer(display), why);
            if (failure.passing && tries < kDisplayTries) {
                SDL_Delay(static_cast<Uint32>(DisplayRetryMilliseconds(tries)));
                continue;
            }
            why = failure.why;
            if (failure.passing)
                why = Fill(_("{why}, {tries} times"), {{"why", why}, {"tries", std::to_string(tries)}});
        }
        if (!started) {
            std::string reason = error;
            if (!why.empty()) reason.append(": ").append(why);
            sys::ReportFailure("bax: " + Fill(_("cannot start the video ({why})"), {{"why", reason}}));
        } else if (why.empty())
            sys::ReportFailure(
                std::string("bax: ") +
                _("no display could be opened (is DISPLAY set? SDL_VIDEODRIVER can name another video "
                  "driver)"));
        else
            sys::ReportFailure("bax: " + Fill(_("no display could be opened ({why})"), {{"why", why}}));
        Release();
        std::exit(kNoDisplayStatus);
    }
    counterStart_ = SDL_GetPerformanceCounter();
    counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlFrontEnd::OpenWindow(const Settings& settings) {
    const int scale = FittingScale(settings);
    // On a desktop scaled for a dense display the window is as large as
    // elsewhere, and the screen is drawn in its device pixels, whole and sharp.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("BAX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, pc98::kWidth * scale,
                               pc98::kHeight * scale, flags);
    if (window_ == nullptr) Fail(N_("the window cannot be opened"));

    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) Fail(N_("the window cannot be drawn in"));
    // Only now: a renderer that draws with OpenGL makes the X window again,
    // and the new one carries none of the size hints given to the old.
    SDL_SetWindowMinimumSize(window_, pc98::kWidth, pc98::kHeight);
    SetIcon(window_);
    ReadRefreshRate();
}

void SdlFrontEnd::MakeTexture() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // The core's frames are 0xRRGGBB with nothing above: SDL's RGB888.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pc98::kWidth,
                                 pc98::kHeight);
    if (texture_ == nullptr) Fail(N_("the window cannot be drawn in"));
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    textureStale_ = true;
}

void SdlFrontEnd::ListenForEvents() {
    // The keys are translated by the core, so text input and its input
    // method stay off; mouse movement would only wake the wait for nothing.
    SDL_StopTextInput();
    SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
    SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
}

void SdlFrontEnd::Release() {
    voice_.reset();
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

void SdlFrontEnd::Fail(const char* what) {
    // SDL does not always say why (a window refused for a visual the server
    // lacks): then the line ends with what failed, not with empty brackets.
    const std::string why = SDL_GetError();
    sys::ReportFailure(
        std::string("bax: ") +
        (why.empty() ? std::string(_(what)) : Fill(_("{what} ({why})"), {{"what", _(what)}, {"why", why}})));
    Release();
    std::fflush(stderr);
    std::exit(kNoDisplayStatus);
}

void SdlFrontEnd::Leave(int status) {
    Release();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(status);
}

double SdlFrontEnd::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) * counterPeriod_;
}

pc98::TimeOfDay SdlFrontEnd::Clock() { return sys::LocalTimeOfDay(); }

void SdlFrontEnd::TakeInput() {
    // Every look at the queue costs a round of reads from the X server, and
    // the dial loop waits sixty times a second. When the last sleep ended a
    // moment ago with nothing, there is nothing to look at yet: SDL's sleep
    // still sees whatever arrives. A full look at least every tenth of a
    // second all the same, so that nothing lies unseen for long.
    const bool controllersSaid = LookAtControllers();
    if (!quiet_ || controllersSaid || Now() - lastLook_ >= kLookInterval) HandleEvents();
    quiet_ = false;
}

bool SdlFrontEnd::LookAtControllers() {
    // The controllers are read here too, beside their own reader, at every
    // look for input (it costs little beside the X server's round): the core
    // gives a held direction's repeat only after a look, so a direction let
    // go is always seen before a repeat it would no longer have.
    controllers_.Look();
    return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE;
}

double SdlFrontEnd::Tend(double) {
    if (sys::EndRequested()) core_.CloseRequested();
    // Looking for controllers takes a while (SDL goes through the system's
    // devices): only once the window shows its first frame.
    if (core_.Presented()) controllers_.Open();
    return kNever;
}

void SdlFrontEnd::Sleep(double until, bool) {
    // SDL's wait sleeps until the window system or the controllers' reader
    // has something, a controller plugged in or not.
    SDL_Event event;
    const bool woken = SDL_WaitEventTimeout(&event, MillisecondsTo(until, Now())) != 0;
    if (woken) HandleEvent(event);
    // The rest of the queue is taken in too, with what the controllers say.
    const bool controllersSaid = LookAtControllers();
    if (woken || controllersSaid)
        HandleEvents();
    else
        quiet_ = true;
}

void SdlFrontEnd::DropWaitingPresses() {
    controllers_.Look();
    SDL_PumpEvents();
    for (const Uint32 type :
         {SDL_KEYDOWN, SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, SDL_JOYBUTTONDOWN, SDL_CONTROLLERBUTTONDOWN})
        SDL_FlushEvent(type);
}

void SdlFrontEnd::HandleEvents() {
    lastLook_ = Now();
    // Up to a key for the game: what came after it waits for the game to
    // have answered it (a screenshot then shows the turn, a press after the
    // turn that opened the lock is still in the queue when the hold drops it).
    SDL_Event event;
    while (!core_.GameHasInput() && SDL_PollEvent(&event) != 0) HandleEvent(event);
}

void SdlFrontEnd::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: core_.CloseRequested(); break;
        case SDL_KEYDOWN: HandleKey(event); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_FINGERDOWN:
        case SDL_JOYBUTTONDOWN: core_.Press(); break;
        case SDL_WINDOWEVENT: HandleWindowEvent(event); break;
        case SDL_AUDIODEVICEREMOVED:
            if (event.adevice.iscapture == 0) sound_.DeviceRemoved(event.adevice.which);
            break;
        case SDL_RENDER_TARGETS_RESET: core_.Redraw(); break;
        case SDL_RENDER_DEVICE_RESET:
            // The texture went with the device: make it again and refill it.
            MakeTexture();
            core_.Redraw();
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION: controllers_.HandleEvent(event); break;
        default: break;
    }
}

void SdlFrontEnd::HandleKey(const SDL_Event& event) {
    switch (core_.Key(SdlKeyPress(event.key.keysym), event.key.repeat != 0)) {
        case HostKey::kFullScreen: ToggleFullScreen(); break;
        case HostKey::kScreenshot: TakeScreenshot(environment_); break;
        case HostKey::kNone: break;
    }
}

void SdlFrontEnd::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            ReadRefreshRate();
            core_.Redraw();
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: core_.Redraw(); break;
        default: break;
    }
}

void SdlFrontEnd::ToggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    core_.Redraw();
}

void SdlFrontEnd::ReadRefreshRate() {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
        refreshInterval_ = 1.0 / mode.refresh_rate;
    else
        refreshInterval_ = 1.0 / 60.0;
}

double SdlFrontEnd::NextFrameAt(double) { return lastPresent_ + refreshInterval_; }

void SdlFrontEnd::Show(const Frame& frame) {
    if (textureStale_ || frame.screenChanged || frame.marksChanged) {
        SDL_UpdateTexture(texture_, nullptr, frame.shown.data(),
                          pc98::kWidth * static_cast<int>(sizeof(std::uint32_t)));
        textureStale_ = false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // In the window's device pixels, which a dense display has more of.
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
        SDL_GetWindowSize(window_, &width, &height);
    const Placement place = PlaceScreen(width, height);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    if (place.width > 0 && place.height > 0) SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    SDL_RenderPresent(renderer_);
    lastPresent_ = Now();
}

}  // namespace bax
