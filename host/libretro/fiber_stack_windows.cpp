// SPDX-License-Identifier: GPL-2.0-or-later
// The game's stack as one of Windows' own fibers. The frontend's thread
// is made a fiber only for the time the game runs, and is given back as
// it came: a frontend may have fibers of its own, or none.
#include "host/libretro/fiber_stack.h"

#include <windows.h>

// GCC 12 takes mingw-w64's inline GetCurrentFiber, a read from the thread's
// own block through the GS register, for a read past an empty array.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include <memory>
#include <new>

namespace bax {

struct FiberStack::Parts {
    void (*entry)(void*);
    void* argument;
    void* game = nullptr;    // the game's fiber
    void* caller = nullptr;  // the frontend's, while the game runs
    bool finished = false;

    static void WINAPI Run(void* self) {
        Parts& parts = *static_cast<Parts*>(self);
        parts.entry(parts.argument);
        parts.finished = true;
        // A fiber's function must never return, which would end the thread:
        // it is left for good here, and deleted by its owner.
        for (;;) SwitchToFiber(parts.caller);
    }
};

FiberStack::FiberStack(void (*entry)(void*), void* argument) : parts_(std::make_unique<Parts>()) {
    parts_->entry = entry;
    parts_->argument = argument;
    // The floating-point state goes with each fiber, as the game's and the
    // frontend's may differ.
    parts_->game = CreateFiberEx(0, kGameStackBytes, FIBER_FLAG_FLOAT_SWITCH, &Parts::Run, parts_.get());
    if (parts_->game == nullptr) throw std::bad_alloc();
}

FiberStack::~FiberStack() { DeleteFiber(parts_->game); }

void FiberStack::ToGame() {
    Parts& parts = *parts_;
    const bool wasThread = IsThreadAFiber() == FALSE;
    parts.caller = wasThread ? ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH) : GetCurrentFiber();
    if (parts.caller == nullptr) throw std::bad_alloc();
    SwitchToFiber(parts.game);
    if (wasThread) ConvertFiberToThread();
}

void FiberStack::ToCaller() { SwitchToFiber(parts_->caller); }

bool FiberStack::Finished() const { return parts_->finished; }

}  // namespace bax
