/*
 * Names a note by its pitch class from one of two tables, then adds the octave number.
 */
#include "core/NoteName.h"

namespace notara {

QString noteName(int note, bool flats)
{
    static const char* const sharpNames[12] = {"C", "C♯", "D", "D♯", "E", "F", "F♯", "G", "G♯", "A", "A♯", "B"};
    static const char* const flatNames[12] = {"C", "D♭", "D", "E♭", "E", "F", "G♭", "G", "A♭", "A", "B♭", "B"};
    const int pitchClass = ((note % 12) + 12) % 12;
    // Division rounds towards zero, so -1 needs the extra step down to octave -2.
    const int octave = note / 12 - 1 - (note < 0 && note % 12 != 0 ? 1 : 0);
    return QString::fromUtf8((flats ? flatNames : sharpNames)[pitchClass]) + QString::number(octave);
}

} // namespace notara
