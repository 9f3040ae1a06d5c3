#pragma once

// What the note pictures share: their size, their ink and the music font's
// outlines, and the function that draws each kind.

#include <QColor>
#include <QImage>
#include <QPainterPath>

namespace notara::tools {

inline constexpr int PictureSide = 250;
// The pictures of the highest notes are two pixels narrower; the program has
// always shown them that way and lays its slots out to match.
inline constexpr int NarrowWidth = 248;
inline constexpr int FirstNarrowNote = 90;

inline const QColor Ink(0, 0, 0);
inline const QColor FrameGrey(80, 80, 80);

// Bigger than any picture so that the outlines keep their detail when scaled.
inline constexpr qreal OutlineSize = 400;

QPainterPath musicOutline(char32_t codePoint);
// A white square in shades of grey, the ground of the staff and name pictures.
QImage greyCanvas();
// Cut to the note's picture width.
QImage narrowed(const QImage& image, int note);

// The note on a one-line staff; `picture` says the note, clef and spelling.
QImage staffPicture(int picture);
// The note's numbered-notation name.
QImage namePicture(int note);
// The cards shown before a round and after it.
QImage helpCard();
QImage rolledKeyboard();

} // namespace notara::tools
