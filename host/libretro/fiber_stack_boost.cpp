// SPDX-License-Identifier: GPL-2.0-or-later
// The game's stack as a Boost.Context fiber, with every switch told to a
// tool that watches the stacks (stack_switch.h).
#include "host/libretro/fiber_stack.h"

#include "host/libretro/stack_switch.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <cstddef>
#include <memory>
#include <utility>

namespace bax {
namespace {

// Boost's stack, whose bounds are kept for stack_switch.h.
class Stack {
public:
    Stack(const void** bottom, std::size_t* size) : bottom_(bottom), size_(size) {}
    boost::context::stack_context allocate() {
        boost::context::stack_context stack = stacks_.allocate();
        *size_ = stack.size;
        *bottom_ = static_cast<const char*>(stack.sp) - stack.size;
        return stack;
    }
    void deallocate(boost::context::stack_context& stack) noexcept { stacks_.deallocate(stack); }

private:
    boost::context::protected_fixedsize_stack stacks_{kGameStackBytes};
    const void** bottom_;
    std::size_t* size_;
};

}  // namespace

struct FiberStack::Workings {
    boost::context::fiber game;    // the game's side, while it is parked
    boost::context::fiber caller;  // the caller's side, while the game runs

    // The two stacks, for a tool that watches them (stack_switch.h).
    const void* gameBottom = nullptr;
    std::size_t gameSize = 0;
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
    void* gameKept = nullptr;
    void* callerKept = nullptr;
};

FiberStack::FiberStack(void (*entry)(void*), void* argument) : workings_(std::make_unique<Workings>()) {
    Workings& workings = *workings_;
    workings.game =
        boost::context::fiber(std::allocator_arg, Stack(&workings.gameBottom, &workings.gameSize),
                              [&workings, entry, argument](boost::context::fiber&& caller) {
                                  workings.caller = std::move(caller);
                                  stacks::Arrived(nullptr, &workings.callerBottom, &workings.callerSize);
                                  entry(argument);
                                  stacks::Leaving(nullptr, workings.callerBottom, workings.callerSize);
                                  return std::move(workings.caller);
                              });
}

FiberStack::~FiberStack() = default;

void FiberStack::ToGame() {
    Workings& workings = *workings_;
    stacks::Leaving(&workings.callerKept, workings.gameBottom, workings.gameSize);
    workings.game = std::move(workings.game).resume();
    stacks::Arrived(workings.callerKept, nullptr, nullptr);
}

void FiberStack::ToCaller() {
    Workings& workings = *workings_;
    stacks::Leaving(&workings.gameKept, workings.callerBottom, workings.callerSize);
    workings.caller = std::move(workings.caller).resume();
    stacks::Arrived(workings.gameKept, &workings.callerBottom, &workings.callerSize);
}

bool FiberStack::Finished() const { return !workings_->game; }

}  // namespace bax
