/*
 * Computes one tick of the slide from the slots' present positions and keeps no state between
 * calls.
 */
#include "drill/NickPanel.h"

#include <algorithm>

namespace notara::drill {

// The gap of 22 adds 11 and half the width 125, so 296 becomes 432.
static_assert(pictureCentreLeft(296, 568, 250) == 432);

NickSlideStep nickSlideStep(bool shown, int yinfuLeft, int nickLeft, int yinfuHomeLeft, int nickHomeLeft,
                            int centreLeft)
{
    if (shown) {
        if (yinfuLeft == yinfuHomeLeft && nickLeft == nickHomeLeft)
            return {yinfuLeft, nickLeft, true, false};
        return {std::max(yinfuLeft - 3, yinfuHomeLeft), std::min(nickLeft + 3, nickHomeLeft), false, false};
    }
    if (yinfuLeft == centreLeft && nickLeft == centreLeft)
        return {yinfuLeft, nickLeft, true, true};
    // Clamping matters because stop needs exact equality: from 430 a slot moves to 432, not 433.
    return {std::min(yinfuLeft + 3, centreLeft), std::max(nickLeft - 3, centreLeft), false, false};
}

} // namespace notara::drill
