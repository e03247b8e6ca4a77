// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/screen.h"

#include <array>
#include <cstdint>

// The lock opens: the bar's right end and a piece beside the right post
// vanish, and two copies of the piece push the bar out to the left.
void OpenShackle() {
    std::array<std::int32_t, 85> PieceBuffer{};
    DrawBox(402, 124, 425, 139, 0);
    GetImage(330, 124, 365, 139, PieceBuffer);
    DrawBox(330, 124, 365, 139, 0);
    PutImage(190, 124, PieceBuffer, 4);
    PutImage(160, 124, PieceBuffer, 4);
    // The opened lock stays on the screen only while the machine counts.
    for (float pause = 1; pause <= 1000; ++pause) EmptyLoopPass();
    Click();
}
