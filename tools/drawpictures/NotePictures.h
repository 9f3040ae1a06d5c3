#pragma once

// What the note pictures share: their size, their ink and the music font's
// outlines (from the engraving library, which draws the staff pictures), and
// the function that draws each kind.

#include "engraving/MusicGlyphs.h"
#include "engraving/StaffPicture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QStringList>

namespace notara::tools {

using engraving::greyCanvas;
using engraving::Ink;
using engraving::musicOutline;
using engraving::narrowed;
using engraving::OutlineSize;
using engraving::PictureSide;

inline const QColor FrameGrey(80, 80, 80);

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
