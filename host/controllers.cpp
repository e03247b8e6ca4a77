// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/controllers.h"

#include "host/trace.h"
#include "platform/keyboard.h"

#include <SDL.h>

#include <optional>

namespace bax {
namespace {

std::optional<Direction> PadDirection(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Direction::kUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Direction::kDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Direction::kLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Direction::kRight;
        default: return std::nullopt;
    }
}

}  // namespace

void Controllers::Open() {
    if (tried_) return;
    tried_ = true;
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Controllers::Close() {
    for (const auto& [instance, controller] : open_) SDL_GameControllerClose(controller);
    open_.clear();
    held_ = HeldKeys();
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    initialised_ = false;
    tried_ = false;
}

Controllers::Outcome Controllers::HandleEvent(const SDL_Event& event, double now) {
    if (!initialised_) return Outcome::kNone;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) return Outcome::kNone;
            const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL may announce a controller twice (once at start, once as it
            // is found): the second open only adds a reference.
            if (!open_.emplace(instance, controller).second) SDL_GameControllerClose(controller);
            return Outcome::kNone;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = open_.find(event.cdevice.which);
            if (found == open_.end()) return Outcome::kNone;
            SDL_GameControllerClose(found->second);
            open_.erase(found);
            held_.Forget(static_cast<HeldKeys::Holder>(event.cdevice.which));
            return Outcome::kNone;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (open_.count(event.cbutton.which) == 0) return Outcome::kNone;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            const std::optional<Direction> direction = PadDirection(event.cbutton.button);
            if (!direction) return down ? Outcome::kButton : Outcome::kNone;
            held_.Button(static_cast<HeldKeys::Holder>(event.cbutton.which), *direction, down, now);
            return Deliver(now) ? Outcome::kKey : (down ? Outcome::kButton : Outcome::kNone);
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (open_.count(event.caxis.which) == 0) return Outcome::kNone;
            StickAxis axis;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                axis = StickAxis::kX;
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                axis = StickAxis::kY;
            else
                return Outcome::kNone;  // the other stick and the triggers
            held_.Stick(static_cast<HeldKeys::Holder>(event.caxis.which), axis,
                        static_cast<double>(event.caxis.value) / SDL_JOYSTICK_AXIS_MAX, now);
            return Deliver(now) ? Outcome::kKey : Outcome::kNone;
        }
        default:
            return Outcome::kNone;
    }
}

bool Controllers::Repeat(double now) { return Deliver(now); }

bool Controllers::Deliver(double now) {
    const std::vector<Direction> keys = held_.Take(now);
    for (Direction direction : keys) {
        pc98::PushKey(CursorKey(direction));
        trace::Key();
    }
    return !keys.empty();
}

}  // namespace bax
