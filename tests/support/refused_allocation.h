// SPDX-License-Identifier: GPL-2.0-or-later
// A global operator new that can be told to refuse one request of a given
// size, as a machine whose memory is full would. A test program that links
// refused_allocation.cpp replaces operator new for everything it runs, so
// only programs of their own take it.
#pragma once

#include <cstddef>

// The next request of exactly `size` bytes throws std::bad_alloc; 0 refuses none.
void RefuseNextAllocation(std::size_t size);

// Whether the refusal asked for has been made since.
bool RefusalMade();
