#include "game/lock.h"
#include "platform/screen.h"
#include "platform/text.h"

// Each dial is a full-width blank and digit in row 15, inside its window of
// the lock picture.
void ShowDials() {
    for (float i = 1; i <= kDials; ++i) {
        MoveCursor(15, ToInteger(4 * i + 28));
        WriteText(FullWidthText(NumberText(Dial[ToInteger(i)])));
    }
}
