// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers on the desktop, through SDL's game controller API: the
// d-pad and the left stick are the machine's cursor keys; nothing else of a
// controller reaches the game, as the machine had no such keys. Controllers
// may come and go while the game runs.
#pragma once

#include "host/held_keys.h"

#include <map>

struct _SDL_GameController;
union SDL_Event;

namespace bax {

class Controllers {
public:
    Controllers() = default;
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;
    ~Controllers() { Close(); }

    // Starts SDL's controller support, once; the controllers already
    // plugged in arrive as events. Without it the game plays on without
    // controllers.
    void Open();
    void Close();

    enum class Outcome {
        kNone,    // not a controller's event, or one that changes nothing
        kKey,     // a key for the game went to the keyboard
        kButton,  // a button went down that gives the game nothing
    };
    // Takes one event; keys for the game go to the machine's keyboard.
    Outcome HandleEvent(const SDL_Event& event, double now);

    // Gives the keyboard the repeats due by `now`; true when any.
    bool Repeat(double now);
    // When the next repeat is due (infinity when none).
    double NextRepeat() const { return held_.NextDue(); }

    int Count() const { return static_cast<int>(open_.size()); }

private:
    // Hands the due keys to the keyboard; true when any.
    bool Deliver(double now);

    bool tried_ = false;
    bool initialised_ = false;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance
    HeldKeys held_;
};

}  // namespace bax
