// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers on the desktop, through SDL's game controller API: the
// d-pad and the left stick go to the host core as held directions, any
// other button as a press, and the core makes the machine's cursor keys of
// them. Controllers may come and go while the game runs.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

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
    // controllers. While one is plugged in, a thread of its own reads them
    // sixty times a second, and what changed wakes the host's wait.
    void Open();
    void Close();

    // Reads the controllers now, and finds those plugged in or out: what
    // changed joins SDL's event queue.
    void Look();

    // Takes one of SDL's controller events.
    void HandleEvent(const SDL_Event& event);

    // An observer, for the tests: the controllers open now.
    int Count() const { return static_cast<int>(open_.size()); }

private:
    void Read();
    void Plugged(bool any);

    Controls& controls_;
    bool tried_ = false;
    bool initialised_ = false;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance

    // The reader, asleep while no controller is open.
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool reading_ = false;
    bool stopping_ = false;
};

}  // namespace bax
