#pragma once

// What the note pictures share: their size, their ink and the music font's
// outlines, and the function that draws each kind.

#include "drill/NotePicture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QStringList>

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
QImage greyCanvas(int scale);
// Cut to the note's picture width.
QImage narrowed(const QImage& image, int note);

// The note on a one-line staff, in the picture's clef and spelling.
QImage staffPicture(const drill::NotePicture& picture, int scale);
// The note's numbered-notation name.
QImage namePicture(int note, int scale);

// The words of the help card in one language, and the fonts that set them.
struct HelpText {
    QString title;
    QStringList steps;
    QString footer;
    QFont titleFont, bodyFont, footerFont;
};
HelpText chineseHelp();
HelpText englishHelp();

// The cards shown before a round and after it.
QImage helpCard(const HelpText& text, int scale);
QImage rolledKeyboard(int scale);

} // namespace notara::tools
