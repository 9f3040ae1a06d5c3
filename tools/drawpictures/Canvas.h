#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace notara::tools {

// Every group of pictures is drawn by one function into its own folder.
bool drawNotePictures(const QString& dir);
bool drawUiPictures(const QString& dir);
bool drawKeySkins(const QString& dir);
// The installed program's icons, named by their size in pixels.
bool drawAppIcons(const QString& dir);

// The music font whose glyphs the pictures draw as outlines.
QFont musicFont(qreal pixelSize);
// A font that has the Chinese characters of the help card and the buttons.
QFont cjkFont(qreal pixelSize, bool bold = false);
// A plain sans-serif font for the numbered-notation digits.
QFont digitFont(qreal pixelSize, bool bold = false);

// The one character of a Unicode code point, as a font draws it.
QString glyph(char32_t codePoint);
// A picture to draw on that is clear wherever nothing is drawn.
QImage transparentImage(int width, int height);

// JPEG at a quality that leaves no speckle around one-pixel lines.
bool saveJpeg(const QImage& image, const QString& path);
bool savePng(const QImage& image, const QString& path);

} // namespace notara::tools
