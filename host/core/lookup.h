// SPDX-License-Identifier: GPL-2.0-or-later
// How the host reads its environment: through one lookup, handed down from
// main, so that no part of it reaches for the process's variables by itself
// and a test can give it any environment it likes.
#pragma once

#include <functional>

namespace bax {

// Looks a variable up; null when it is not set.
using Lookup = std::function<const char*(const char*)>;

}  // namespace bax
