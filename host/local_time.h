// SPDX-License-Identifier: GPL-2.0-or-later
// The time of day from the host's own clock, for the machine's calendar clock.
#pragma once

#include "platform/host.h"

namespace bax {
pc98::TimeOfDay LocalTimeOfDay();
}  // namespace bax
