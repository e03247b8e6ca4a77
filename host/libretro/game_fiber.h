// SPDX-License-Identifier: GPL-2.0-or-later
// The game on a stack of its own. The game is one blocking program, and a
// libretro core must come back from every frame: the game runs as a fiber
// that the frontend's thread resumes once a frame and that hands the thread
// back whenever the machine would sit still. Only one of the two ever runs,
// on the one thread, so the game never calls the frontend.
#pragma once

#include "host/libretro/fiber_stack.h"

#include <functional>

namespace bax {

class GameFiber {
public:
    // Made, not started: the first Resume starts `game`.
    explicit GameFiber(std::function<void()> game);
    // A game that is parked is unwound first (its destructors run, its
    // stack is given back), so that nothing of it is left when the core goes.
    ~GameFiber();
    GameFiber(const GameFiber&) = delete;
    GameFiber& operator=(const GameFiber&) = delete;

    // Runs the game until it yields, or until its body returns.
    void Resume();
    // From inside the game: back to Resume's caller, until the next Resume.
    void Yield();
    bool Finished() const { return stack_.Finished(); }

private:
    static void Enter(void* self);

    std::function<void()> body_;
    bool ending_ = false;  // the game is let go: it unwinds, or never begins
    FiberStack stack_;
};

}  // namespace bax
