#pragma once

// The single-note staff pictures the program shows: a note on a one-line
// staff in a clef, spelt with sharps or with flats, on a square of grey.

#include "core/Notation.h"

#include <QColor>
#include <QImage>

namespace notara::engraving {

inline constexpr int PictureSide = 250;
// The pictures of the highest notes are two pixels narrower; the program has
// always shown them that way and lays its slots out to match.
inline constexpr int NarrowWidth = 248;
inline constexpr int FirstNarrowNote = 90;

inline const QColor Ink(0, 0, 0);

// A white square in shades of grey at `scale` times PictureSide, whose
// painters draw in PictureSide's coordinates.
QImage greyCanvas(int scale);
// Cut to the note's picture width.
QImage narrowed(const QImage& image, int note);

// Key number `note` on a staff with `clef`, drawn at `scale` times its size.
QImage staffPicture(int note, Clef clef, Spelling spelling, int scale);

} // namespace notara::engraving
