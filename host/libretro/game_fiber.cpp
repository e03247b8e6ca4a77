// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/game_fiber.h"

#include <utility>

namespace bax {
namespace {

// Thrown inside a parked game to unwind it, and caught where it began.
struct Unwinding {};

}  // namespace

GameFiber::GameFiber(std::function<void()> game) : body_(std::move(game)), stack_(&GameFiber::Enter, this) {}

void GameFiber::Enter(void* self) {
    GameFiber& fiber = *static_cast<GameFiber*>(self);
    // Only our own unwinding is caught: the game itself catches nothing on
    // its way out.
    try {
        if (!fiber.ending_) fiber.body_();
    } catch (const Unwinding&) {
    }
}

GameFiber::~GameFiber() {
    if (Finished()) return;
    // A game never entered is entered only to leave at once; a parked one
    // goes on from where it yielded, by throwing there.
    ending_ = true;
    stack_.ToGame();
}

void GameFiber::Resume() {
    if (!Finished()) stack_.ToGame();
}

void GameFiber::Yield() {
    stack_.ToCaller();
    if (ending_) throw Unwinding{};
}

}  // namespace bax
