// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers on the desktop, through SDL's game controller API: the
// d-pad and the left stick go to the host core as held directions, any
// other button as a press, and the core makes the machine's cursor keys of
// them. Controllers may come and go while the game runs.
#pragma once

#include <map>

struct _SDL_GameController;
union SDL_Event;

namespace bax {

class Controls;

class Controllers {
public:
    explicit Controllers(Controls& controls) : controls_(controls) {}
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;
    ~Controllers() { Close(); }

    // Starts SDL's controller support, once; the controllers already
    // plugged in arrive as events. Without it the game plays on without
    // controllers.
    void Open();
    void Close();

    // Takes one of SDL's controller events.
    void HandleEvent(const SDL_Event& event);

    int Count() const { return static_cast<int>(open_.size()); }

private:
    Controls& controls_;
    bool tried_ = false;
    bool initialised_ = false;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance
};

}  // namespace bax
