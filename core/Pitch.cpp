/*
 * Checks the header's key arithmetic while compiling; nothing here runs.
 */
#include "core/Pitch.h"

namespace notara {

static_assert(isNatural(60) && !isNatural(61) && isNatural(96) && !isNatural(37) && isNatural(71));
static_assert(keyColourOf(60) == KeyColour::White && keyColourOf(61) == KeyColour::Black);
static_assert(KeyCount == 61);

} // namespace notara
