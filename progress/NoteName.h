#pragma once

#include <QString>

namespace notara::progress {

// A note's name in scientific pitch notation, middle C (60) being "C4". An
// accidental is named as the picture showed it: with a flat for the flat
// styles (2 and 4), otherwise with a sharp ("C♯4", "D♭4").
QString noteName(int note, int picture = 0);

} // namespace notara::progress
