// SPDX-License-Identifier: GPL-2.0-or-later
// The random numbers of the machine's BASIC: a 24-bit linear congruential
// generator seeded from the bits of a double.
#pragma once

#include <cstdint>

void SeedRandom(double seed);
float RandomNumber();  // in [0, 1)

namespace pc98 {
constexpr std::uint32_t kRandomStart = 327680;
std::uint32_t RandomState();
void SetRandomState(std::uint32_t state);
}  // namespace pc98
