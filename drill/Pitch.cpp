#include "drill/Pitch.h"

namespace notara::drill {

static_assert(IsNatural(60) && !IsNatural(61) && IsNatural(196) && !IsNatural(237) && IsNatural(471));
static_assert(!IsTreblePicture(151) && IsTreblePicture(152) && !IsTreblePicture(367) && IsTreblePicture(468));
static_assert(KeyCount == 61);

} // namespace notara::drill
