#pragma once

#include <QString>

namespace notara {

// A note's name in scientific pitch notation, middle C (60) being "C4"; an
// accidental is named with a sharp ("C♯4"), or with a flat ("D♭4") when asked.
QString noteName(int note, bool flats = false);

} // namespace notara
