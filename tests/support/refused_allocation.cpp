// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/refused_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The size of the one request to refuse; 0 refuses none.
std::atomic<std::size_t> refused{0};

void* Allocate(std::size_t size) {
    std::size_t wanted = size;
    // The exchange matches and disarms in one step, so only one request is refused even among
    // threads. Size 0 is kept out because it would match the idle state.
    if (size != 0 && refused.compare_exchange_strong(wanted, 0)) throw std::bad_alloc();
    // malloc(0) may return null, which would look like full memory, so one byte is asked for.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void RefuseNextAllocation(std::size_t size) { refused = size; }

// Also true when no refusal was ever asked for.
bool RefusalMade() { return refused == 0; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
