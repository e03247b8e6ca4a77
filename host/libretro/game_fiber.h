// SPDX-License-Identifier: GPL-2.0-or-later
// The game on a stack of its own. The game is one blocking program, and a
// libretro core must come back from every frame: the game runs as a fiber
// that the frontend's thread resumes once a frame and that hands the thread
// back whenever the machine would sit still. Only one of the two ever runs,
// on the one thread, so the game never calls the frontend.
#pragma once

#include <boost/context/fiber.hpp>

#include <cstddef>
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
    bool Finished() const { return !game_; }

private:
    // Tells stack_switch.h that the thread goes back to the caller.
    void ToCaller(bool forGood);

    std::function<void()> body_;
    boost::context::fiber game_;    // the game's side, while it is parked
    boost::context::fiber caller_;  // the caller's side, while the game runs
    bool started_ = false;
    bool ending_ = false;  // the game is let go before it ever ran

    // The two stacks, for a tool that watches them (stack_switch.h).
    const void* gameBottom_ = nullptr;
    std::size_t gameSize_ = 0;
    const void* callerBottom_ = nullptr;
    std::size_t callerSize_ = 0;
    void* gameKept_ = nullptr;
    void* callerKept_ = nullptr;
};

}  // namespace bax
