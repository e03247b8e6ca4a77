// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/controllers.h"

#include "host/core/host_core.h"

#include <SDL.h>

#include <optional>

namespace bax {
namespace {

// Turns SDL's controller events into calls on controls_, with the joystick instance id as the
// holder, so that two pads pressing the same direction stay apart. HandleEvent does nothing until
// Open has succeeded; an added device is then opened and kept in open_, and button and axis events
// count only for instances found there. Removal and Close both close the handle and have the
// holder forgotten, so no direction stays held by a pad that is gone.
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
    // A failed start is not tried again until Close has cleared tried_.
    initialised_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Controllers::Close() {
    for (const auto& [instance, controller] : open_) {
        SDL_GameControllerClose(controller);
        controls_.Forget(static_cast<HeldKeys::Holder>(instance));
    }
    open_.clear();
    // SDL counts the starts of a subsystem, so only a start that succeeded is undone, after the
    // handles are closed.
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    initialised_ = false;
    tried_ = false;
}

void Controllers::HandleEvent(const SDL_Event& event) {
    if (!initialised_) return;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // This event carries a device index, good only for opening; the later events carry the
            // instance id, which is the map's key.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) return;
            const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL may announce a controller twice (once at start, once as it
            // is found): the second open only adds a reference.
            if (!open_.emplace(instance, controller).second) SDL_GameControllerClose(controller);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const auto found = open_.find(event.cdevice.which);
            if (found == open_.end()) return;
            SDL_GameControllerClose(found->second);
            open_.erase(found);
            controls_.Forget(static_cast<HeldKeys::Holder>(event.cdevice.which));
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (open_.count(event.cbutton.which) == 0) return;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            // A button off the d-pad counts only on its way down; its release gives nothing.
            if (const std::optional<Direction> direction = PadDirection(event.cbutton.button))
                controls_.Button(static_cast<HeldKeys::Holder>(event.cbutton.which), *direction, down);
            else if (down)
                controls_.Press();
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (open_.count(event.caxis.which) == 0) return;
            // The other stick and the triggers give nothing.
            if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
                return;
            // The axis runs from -32768 to 32767, so full left or up comes out just below -1.
            controls_.Stick(static_cast<HeldKeys::Holder>(event.caxis.which),
                        event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? StickAxis::kX : StickAxis::kY,
                        static_cast<double>(event.caxis.value) / SDL_JOYSTICK_AXIS_MAX);
            return;
        }
        default:
            return;
    }
}

}  // namespace bax
