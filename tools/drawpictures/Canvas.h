#pragma once

#include "engraving/MusicGlyphs.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace notara::tools {

// Every group of pictures is drawn by one function into its own folder, at
// `scale` times its size in pixels: 1 for the pictures the program has always
// shown, 2 for screens of twice the density.
bool drawNotePictures(const QString& dir, int scale);
bool drawUiPictures(const QString& dir, int scale);
bool drawKeySkins(const QString& dir, int scale);
// The pictures that carry words, in English; `root` holds notes/ and ui/.
bool drawEnglishPictures(const QString& root, int scale);
// The installed program's icons, named by their size in pixels.
bool drawAppIcons(const QString& dir);

// The music font whose glyphs the pictures draw as outlines: the one the
// engraving library embeds.
using engraving::musicFont;
// A font that has the Chinese characters of the help card and the buttons.
QFont cjkFont(qreal pixelSize, bool bold = false);
// A plain sans-serif font: the numbered-notation digits and the English words.
QFont sansFont(qreal pixelSize, bool bold = false);

// The one character of a Unicode code point, as a font draws it.
QString glyph(char32_t codePoint);
// A picture of `scale` times the given size whose painters draw in the given
// size's coordinates, so that one drawing serves every scale and its lines and
// letters are rendered at the full resolution.
QImage canvas(int width, int height, QImage::Format format, int scale);
// A canvas that is clear wherever nothing is drawn.
QImage transparentImage(int width, int height, int scale);
// Draws text in the painter's font like QPainter::drawText, on a scaled
// canvas set at the device's own pixel size: under the painter's scaling the
// CJK font, which has no bold face, loses the bold that is synthesised for it.
// Returns the rectangle the text takes.
QRectF drawSharpText(QPainter& p, const QRectF& box, int flags, const QString& text);
// The file a picture is saved in: "NAME.jpg", at twice the size "NAME@2x.jpg".
QString pictureFile(const QString& name, const char* extension, int scale);

// JPEG at a quality that leaves no speckle around one-pixel lines.
bool saveJpeg(const QImage& image, const QString& path);
bool savePng(const QImage& image, const QString& path);

} // namespace notara::tools
