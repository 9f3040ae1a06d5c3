/*
 * Turns characters of the music font into outlines and finds on each the height that belongs on a
 * staff line or space. The first musicGlyph() call for a code point draws the outline at
 * OutlineSize and measures it; later calls return the kept entry. The staff space is measured from
 * the font's own staff glyph through the same cache, so clefs can be scaled by it.
 */
#include "engraving/MusicGlyphs.h"

#include <QFontDatabase>
#include <QStringList>
#include <QTransform>

#include <cmath>
#include <unordered_map>

namespace notara::engraving {

namespace {

QString musicFamily()
{
    // Registered once, on first use. If loading fails, the family is asked for by name and Qt
    // matches it against the fonts it has.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NotoMusic-Regular.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Noto Music") : families.first();
    }();
    return family;
}

qreal referenceOf(char32_t codePoint, const QPainterPath& outline)
{
    switch (codePoint) {
    case Glyph::TrebleClef:
        return trebleReference(outline);
    case Glyph::BassClef:
        return bassReference(outline);
    case Glyph::Sharp:
    case Glyph::Flat:
    case Glyph::Natural:
        return counterMiddle(outline);
    default:
        return outline.boundingRect().center().y();
    }
}

} // namespace

QFont musicFont(qreal pixelSize)
{
    QFont font(musicFamily());
    font.setPixelSize(qRound(pixelSize));
    return font;
}

const MusicGlyph& musicGlyph(char32_t codePoint)
{
    // A map keeps its elements in place as it grows, so the references handed
    // out stay good.
    static std::unordered_map<char32_t, MusicGlyph> glyphs;
    const auto found = glyphs.find(codePoint);
    if (found != glyphs.end())
        return found->second;
    MusicGlyph glyph;
    glyph.outline.addText(0, 0, musicFont(OutlineSize), QString::fromUcs4(&codePoint, 1));
    glyph.bounds = glyph.outline.boundingRect();
    glyph.reference = referenceOf(codePoint, glyph.outline);
    return glyphs.emplace(codePoint, std::move(glyph)).first->second;
}

const QPainterPath& musicOutline(char32_t codePoint)
{
    return musicGlyph(codePoint).outline;
}

qreal fontStaffSpace()
{
    static const qreal space = [] {
        // One contour per line is expected, and the outer two lie four spaces apart. Any other
        // count falls back to a quarter of OutlineSize, 400 / 4 = 100.
        const QList<QPolygonF> lines = musicOutline(Glyph::FiveLineStaff).toSubpathPolygons();
        if (lines.size() != 5)
            return OutlineSize / 4;
        const qreal top = lines.constFirst().boundingRect().center().y();
        const qreal bottom = lines.constLast().boundingRect().center().y();
        return std::abs(bottom - top) / 4;
    }();
    return space;
}

qreal counterMiddle(const QPainterPath& sign)
{
    const QList<QPolygonF> contours = sign.toSubpathPolygons();
    if (contours.size() < 2)
        return sign.boundingRect().center().y();
    // Relies on the font's contour order: index 0 is the outer edge, index 1 the counter.
    return contours.at(1).boundingRect().center().y();
}

qreal trebleReference(const QPainterPath& clef)
{
    QPointF rightmost(-1e9, 0);
    for (const QPolygonF& contour : clef.toSubpathPolygons())
        for (const QPointF& point : contour)
            if (point.x() > rightmost.x())
                rightmost = point;
    return rightmost.y();
}

qreal bassReference(const QPainterPath& clef)
{
    const qreal width = clef.boundingRect().width();
    QRectF dots;
    for (const QPolygonF& contour : clef.toSubpathPolygons()) {
        const QRectF box = contour.boundingRect();
        // Only contours narrower than a quarter of the clef count as dots, which leaves out the
        // body. Uniting with the initial null rectangle gives the first box itself.
        if (box.width() < width / 4)
            dots = dots.united(box);
    }
    return dots.isValid() ? dots.center().y() : clef.boundingRect().center().y();
}

QPainterPath noteHead(QPointF centre, qreal space)
{
    // In sixteenths of a space: the pictures, whose space is 16 pixels, draw
    // exactly these radii.
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), space * (10.4 / 16), space * (6.4 / 16));
    // Qt applies the last call first: the ellipse turns about its own centre, then moves to its
    // place. With y pointing down, -20 degrees raises the right end.
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(-20);
    return t.map(ellipse);
}

} // namespace notara::engraving
