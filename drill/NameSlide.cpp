/*
 * Computes one timer tick of the name panel's slide. The caller passes the returned positions back
 * in until stop is set.
 */
#include "drill/NameSlide.h"

#include <algorithm>

namespace notara::drill {

// 296 + 22 / 2 + 250 / 2 is 432.
static_assert(pictureCentreLeft(296, 568, 250) == 432);

NameSlideStep nameSlideStep(bool shown, int staffLeft, int nameLeft, int staffHomeLeft, int nameHomeLeft,
                            int centreLeft)
{
    if (shown) {
        if (staffLeft == staffHomeLeft && nameLeft == nameHomeLeft)
            return {staffLeft, nameLeft, true, false};
        // Clamped to land exactly: 432 to 296 takes 45 steps of 3 and one of 1.
        return {std::max(staffLeft - 3, staffHomeLeft), std::min(nameLeft + 3, nameHomeLeft), false, false};
    }
    if (staffLeft == centreLeft && nameLeft == centreLeft)
        return {staffLeft, nameLeft, true, true};
    return {std::min(staffLeft + 3, centreLeft), std::max(nameLeft - 3, centreLeft), false, false};
}

} // namespace notara::drill
