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

struct FiberStack::Parts {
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

FiberStack::FiberStack(void (*entry)(void*), void* argument) : parts_(std::make_unique<Parts>()) {
    Parts& parts = *parts_;
    parts.game = boost::context::fiber(std::allocator_arg, Stack(&parts.gameBottom, &parts.gameSize),
                                       [&parts, entry, argument](boost::context::fiber&& caller) {
                                           parts.caller = std::move(caller);
                                           stacks::Arrived(nullptr, &parts.callerBottom, &parts.callerSize);
                                           entry(argument);
                                           stacks::Leaving(nullptr, parts.callerBottom, parts.callerSize);
                                           return std::move(parts.caller);
                                       });
}

FiberStack::~FiberStack() = default;

void FiberStack::ToGame() {
    Parts& parts = *parts_;
    stacks::Leaving(&parts.callerKept, parts.gameBottom, parts.gameSize);
    parts.game = std::move(parts.game).resume();
    stacks::Arrived(parts.callerKept, nullptr, nullptr);
}

void FiberStack::ToCaller() {
    Parts& parts = *parts_;
    stacks::Leaving(&parts.gameKept, parts.callerBottom, parts.callerSize);
    parts.caller = std::move(parts.caller).resume();
    stacks::Arrived(parts.gameKept, &parts.callerBottom, &parts.callerSize);
}

bool FiberStack::Finished() const { return !parts_->game; }

}  // namespace bax
