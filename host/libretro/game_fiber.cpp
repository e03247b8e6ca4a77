// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/game_fiber.h"

#include <boost/context/protected_fixedsize_stack.hpp>

#include <memory>
#include <utility>

namespace bax {
namespace {

// The game's deepest call is a wait inside a paced step: a few kilobytes.
// A megabyte leaves room for the sanitizers' frames, and the guard page
// below it turns an overflow into a crash instead of a quiet overwrite.
constexpr std::size_t kStackBytes = 1 << 20;

}  // namespace

GameFiber::GameFiber(std::function<void()> game) : body_(std::move(game)) {
    game_ = boost::context::fiber(std::allocator_arg, boost::context::protected_fixedsize_stack(kStackBytes),
                                  [this](boost::context::fiber&& caller) {
                                      caller_ = std::move(caller);
                                      // Nothing here catches: Boost's forced unwind must pass
                                      // through the game to its entry when the fiber is destroyed.
                                      body_();
                                      return std::move(caller_);
                                  });
}

GameFiber::~GameFiber() {
    // Destroying a parked fiber throws Boost's unwind exception inside it.
    game_ = {};
}

void GameFiber::Resume() {
    if (game_) game_ = std::move(game_).resume();
}

void GameFiber::Yield() { caller_ = std::move(caller_).resume(); }

}  // namespace bax
