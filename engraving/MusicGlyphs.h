#pragma once

// The music font's glyphs as outlines. The font (Noto Music, SIL Open Font
// License) is embedded in this library, so every machine draws the same
// staff; it is loaded the first time a glyph is asked for.

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace notara::engraving {

namespace Glyph {
inline constexpr char32_t TrebleClef = 0x1D11E;
inline constexpr char32_t BassClef = 0x1D122;
inline constexpr char32_t Brace = 0x1D114;
inline constexpr char32_t Sharp = 0x266F;
inline constexpr char32_t Flat = 0x266D;
inline constexpr char32_t Natural = 0x266E;
inline constexpr char32_t FiveLineStaff = 0x1D11A;
} // namespace Glyph

// Outlines are taken at this pixel size, bigger than anything drawn, so they
// keep their detail when scaled.
inline constexpr qreal OutlineSize = 400;

// The embedded music font at a pixel size; the window thread only.
QFont musicFont(qreal pixelSize);

// An outline at OutlineSize, its bounds, and the height on it that stands on
// a staff line or in a space (see glyphReference).
struct MusicGlyph {
    QPainterPath outline;
    QRectF bounds;
    qreal reference = 0;
};

// Made once per code point and kept; the window thread only.
const MusicGlyph& musicGlyph(char32_t codePoint);
// The outline alone, as musicGlyph() keeps it.
const QPainterPath& musicOutline(char32_t codePoint);
// The staff space the font's glyphs are drawn for, at OutlineSize: the
// distance between two lines of its five-line staff.
qreal fontStaffSpace();

// The second contour of a sign is its counter (the hole of the sharp and the
// natural, the bowl of the flat); its middle is what sits on the line or space.
qreal counterMiddle(const QPainterPath& sign);
// The treble clef's spiral turns round the G line where the outline reaches
// furthest right.
qreal trebleReference(const QPainterPath& clef);
// The bass clef's two dots straddle the F line.
qreal bassReference(const QPainterPath& clef);

// A filled note head tilted like an engraved one, about 1.3 by 0.9 staff
// spaces, centred on `centre`.
QPainterPath noteHead(QPointF centre, qreal space);

} // namespace notara::engraving
