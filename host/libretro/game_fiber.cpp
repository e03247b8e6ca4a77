// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/game_fiber.h"

#include "host/libretro/stack_switch.h"

#include <boost/context/protected_fixedsize_stack.hpp>

#include <memory>
#include <utility>

namespace bax {
namespace {

// The game's deepest call is a wait inside a paced step: a few kilobytes.
// A megabyte leaves room for the sanitizers' frames, and the guard page
// below it turns an overflow into a crash instead of a quiet overwrite.
constexpr std::size_t kStackBytes = 1 << 20;

// Thrown inside a parked game to unwind it, and caught where it began.
struct Unwinding {};

// Boost's stack, whose bounds the fiber keeps for stack_switch.h.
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
    boost::context::protected_fixedsize_stack stacks_{kStackBytes};
    const void** bottom_;
    std::size_t* size_;
};

}  // namespace

GameFiber::GameFiber(std::function<void()> game) : body_(std::move(game)) {
    game_ = boost::context::fiber(std::allocator_arg, Stack(&gameBottom_, &gameSize_),
                                  [this](boost::context::fiber&& caller) {
                                      caller_ = std::move(caller);
                                      started_ = true;
                                      stacks::Arrived(nullptr, &callerBottom_, &callerSize_);
                                      // Only our own unwinding is caught: the game
                                      // itself catches nothing on its way out.
                                      try {
                                          if (!ending_) body_();
                                      } catch (const Unwinding&) {
                                      }
                                      ToCaller(true);
                                      return std::move(caller_);
                                  });
}

GameFiber::~GameFiber() {
    if (!game_) return;
    if (!started_) {
        // Never entered: entered now only to leave at once.
        ending_ = true;
        Resume();
        return;
    }
    // The game goes on from where it yielded, by throwing there.
    stacks::Leaving(&callerKept_, gameBottom_, gameSize_);
    game_ = std::move(game_).resume_with([this](boost::context::fiber&& caller) -> boost::context::fiber {
        caller_ = std::move(caller);
        stacks::Arrived(gameKept_, &callerBottom_, &callerSize_);
        throw Unwinding{};
    });
    stacks::Arrived(callerKept_, nullptr, nullptr);
}

void GameFiber::Resume() {
    if (!game_) return;
    stacks::Leaving(&callerKept_, gameBottom_, gameSize_);
    game_ = std::move(game_).resume();
    stacks::Arrived(callerKept_, nullptr, nullptr);
}

void GameFiber::Yield() {
    ToCaller(false);
    caller_ = std::move(caller_).resume();
    stacks::Arrived(gameKept_, &callerBottom_, &callerSize_);
}

void GameFiber::ToCaller(bool forGood) { stacks::Leaving(forGood ? nullptr : &gameKept_, callerBottom_, callerSize_); }

}  // namespace bax
