// SPDX-License-Identifier: GPL-2.0-or-later
// The game's own stack and the bare switch between it and the frontend's:
// Boost.Context's fibers on Linux (fiber_stack_boost.cpp), Windows' own
// fibers there (fiber_stack_windows.cpp); the build compiles one of the
// two. Which of the two stacks runs is GameFiber's business (game_fiber.h).
#pragma once

#include <cstddef>
#include <memory>

namespace bax {

// The game's deepest call is a wait inside a paced step: a few kilobytes.
// A megabyte leaves room for the sanitizers' frames; each system keeps a
// guard below it, so that an overflow crashes instead of overwriting.
inline constexpr std::size_t kGameStackBytes = 1 << 20;

class FiberStack {
public:
    // A stack on which `entry(argument)` runs from the first ToGame. When
    // `entry` returns, the thread goes back to ToGame's caller for good.
    FiberStack(void (*entry)(void*), void* argument);
    // The stack given back; `entry` must have returned, or never begun.
    ~FiberStack();
    FiberStack(const FiberStack&) = delete;
    FiberStack& operator=(const FiberStack&) = delete;

    // From the frontend's stack: runs the game's until it comes back.
    void ToGame();
    // From the game's stack: back to ToGame's caller, until the next ToGame.
    void ToCaller();
    // Whether `entry` has returned.
    bool Finished() const;

private:
    struct Workings;
    std::unique_ptr<Workings> workings_;
};

}  // namespace bax
