// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/controllers.h"

#include "host/core/host_core.h"

#include <SDL.h>

#include <chrono>

namespace bax {
namespace {

// A controller's change reaches the game within a 60th of a second.
constexpr std::chrono::microseconds kReadInterval{16667};

// The controller's buttons as the host core knows them.
PadButton PadButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::kDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::kRight;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::kRepeat;
        default: return PadButton::kOther;
    }
}

}  // namespace

void Controllers::Open() {
    if (tried_) return;
    tried_ = true;
    // A controller tells nothing by itself and must be read. Left to SDL,
    // its wait for events would read them every millisecond while one is
    // plugged in. Read by a thread of our own instead, sixty times a second,
    // SDL's wait sleeps on the window system until something comes, the
    // reader's events included (SDL wakes a wait for an event another thread
    // pushes): a wake of the host's thread would cost several rounds with the
    // X server each time, and the reader's costs none.
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (initialised_) reader_ = std::thread([this] { Read(); });
}

void Controllers::Look() {
    if (initialised_) SDL_GameControllerUpdate();
}

void Controllers::Read() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // With none open, the host's own looks find one plugged in.
        wake_.wait(lock, [this] { return reading_ || stopping_; });
        if (wake_.wait_for(lock, kReadInterval, [this] { return stopping_; })) return;
        // SDL's joystick calls lock the joysticks themselves.
        lock.unlock();
        SDL_GameControllerUpdate();
        lock.lock();
    }
}

void Controllers::Plugged(bool any) {
    {
        const std::lock_guard lock(mutex_);
        reading_ = any;
    }
    wake_.notify_all();
}

void Controllers::Close() {
    if (reader_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        reader_.join();
    }
    reading_ = false;
    stopping_ = false;
    for (const auto& [instance, controller] : open_) {
        SDL_GameControllerClose(controller);
        controls_.Forget(static_cast<HeldKeys::Holder>(instance));
    }
    open_.clear();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // SDL reads joysticks itself again for whatever else uses it.
    if (tried_) SDL_ResetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS);
    initialised_ = false;
    tried_ = false;
}

void Controllers::HandleEvent(const SDL_Event& event) {
    if (!initialised_) return;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) return;
            const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL may announce a controller twice (once at start, once as it
            // is found): the second open only adds a reference.
            if (!open_.emplace(instance, controller).second) SDL_GameControllerClose(controller);
            Plugged(true);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = open_.find(event.cdevice.which);
            if (found == open_.end()) return;
            SDL_GameControllerClose(found->second);
            open_.erase(found);
            controls_.Forget(static_cast<HeldKeys::Holder>(event.cdevice.which));
            Plugged(!open_.empty());
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (open_.count(event.cbutton.which) == 0) return;
            controls_.Pad(static_cast<HeldKeys::Holder>(event.cbutton.which),
                          PadButtonOf(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (open_.count(event.caxis.which) == 0) return;
            // The other stick and the triggers give nothing.
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX &&
                event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return;
            controls_.Stick(static_cast<HeldKeys::Holder>(event.caxis.which),
                            event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? StickAxis::kX : StickAxis::kY,
                            static_cast<double>(event.caxis.value) / SDL_JOYSTICK_AXIS_MAX);
            return;
        }
        default: return;
    }
}

}  // namespace bax
