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

struct FiberStack::Workings {
    void (*entry)(void*);
    void* argument;
    void* game = nullptr;    // the game's fiber
    void* caller = nullptr;  // the frontend's, while the game runs
    bool finished = false;

    static void WINAPI Run(void* self) {
        Workings& workings = *static_cast<Workings*>(self);
        workings.entry(workings.argument);
        workings.finished = true;
        // A fiber's function must never return, which would end the thread:
        // it is left for good here, and deleted by its owner.
        for (;;) SwitchToFiber(workings.caller);
    }
};

FiberStack::FiberStack(void (*entry)(void*), void* argument) : workings_(std::make_unique<Workings>()) {
    workings_->entry = entry;
    workings_->argument = argument;
    // The floating-point state goes with each fiber, as the game's and the
    // frontend's may differ.
    workings_->game =
        CreateFiberEx(0, kGameStackBytes, FIBER_FLAG_FLOAT_SWITCH, &Workings::Run, workings_.get());
    if (workings_->game == nullptr) throw std::bad_alloc();
}

FiberStack::~FiberStack() { DeleteFiber(workings_->game); }

void FiberStack::ToGame() {
    Workings& workings = *workings_;
    const bool wasThread = IsThreadAFiber() == FALSE;
    workings.caller =
        wasThread ? ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH) : GetCurrentFiber();
    if (workings.caller == nullptr) throw std::bad_alloc();
    SwitchToFiber(workings.game);
    if (wasThread) ConvertFiberToThread();
}

void FiberStack::ToCaller() { SwitchToFiber(workings_->caller); }

bool FiberStack::Finished() const { return workings_->finished; }

}  // namespace bax
