/*
 * Checks the header's number arithmetic at compile time, on both sides of the bass-to-treble
 * change.
 */
#include "drill/Pitch.h"

namespace notara::drill {

static_assert(isNatural(60) && !isNatural(61) && isNatural(196) && !isNatural(237) && isNatural(471));
static_assert(!isTreblePicture(151) && isTreblePicture(152) && !isTreblePicture(367) && isTreblePicture(468));
static_assert(KeyCount == 61);

} // namespace notara::drill
