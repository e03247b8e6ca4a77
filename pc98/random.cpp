// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/random.h"

#include <bit>

namespace pc98 {
namespace {
std::uint32_t state = kRandomStart;
}
std::uint32_t RandomState() { return state; }
void SetRandomState(std::uint32_t value) { state = value & 0xFFFFFF; }
}  // namespace pc98

void SeedRandom(double seed) {
    // The seed's sign, exponent and high mantissa bits are folded into the
    // middle of the state; its low byte survives every reseeding.
    const auto bits = std::bit_cast<std::uint64_t>(seed);
    const auto folded = static_cast<std::uint32_t>(((bits >> 48) ^ (bits >> 32)) & 0xFFFF);
    pc98::SetRandomState((folded << 8) | (pc98::RandomState() & 0xFF));
}

float RandomNumber() {
    const std::uint32_t next = (pc98::RandomState() * 16598013u + 12820163u) & 0xFFFFFF;
    pc98::SetRandomState(next);
    return static_cast<float>(next) / 16777216.0f;
}
