// SPDX-License-Identifier: GPL-2.0-or-later
// Included ahead of every source of the web build. Emscripten's C++ library
// of Debian 12 predates std::bit_cast, which its compiler has built in.
#pragma once

#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
