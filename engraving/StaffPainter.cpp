/*
 * Draws one staff line of notes from back to front: cursor band, staff and joining lines, brace,
 * clefs and key signature, then note by note the ledgers, stem, head and accidental. The overload
 * that takes an area lays it out first and hands the result to the other, which needs geometry and
 * line to list the same notes, since it pairs them by index. Thicknesses are kept in staff spaces
 * and become lengths when multiplied by the geometry's space.
 */
#include "engraving/StaffPainter.h"

#include "engraving/MusicGlyphs.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace notara::engraving {

namespace {

// Thicknesses in spaces.
constexpr qreal StaffLineWidth = 0.08;
constexpr qreal LedgerWidth = 0.1;
constexpr qreal StemWidth = 0.1;
constexpr qreal JoiningWidth = 0.14;

// Fills a horizontal or vertical line of the given thickness. Where the
// painter only scales and moves, the line is moved onto whole device pixels
// and made a whole number of them thick, so thin lines stay crisp at every
// ratio; elsewhere it is at least a device pixel thick.
void fillLine(QPainter& painter, const QLineF& line, qreal width, const QColor& colour)
{
    // A line that is not exactly level is treated as upright, so a slanted one would be filled as
    // an upright bar.
    const bool across = line.dy() == 0;
    const QTransform device = painter.deviceTransform();
    const qreal ratio = across ? device.m22() : device.m11();
    const qreal offset = across ? device.dy() : device.dx();
    const qreal middle = across ? line.y1() : line.x1();
    qreal start = middle - width / 2;
    qreal thickness = width;
    if (device.type() <= QTransform::TxScale && ratio > 0) {
        // With a ratio of 2, no offset, width 0.8 and middle 20.3, the 1.6 pixels round to 2, the
        // start rounds to device pixel 40, and the box runs from 20 to 21.
        const qreal pixels = std::max<qreal>(1, std::round(width * ratio));
        start = (std::round(middle * ratio + offset - pixels / 2) - offset) / ratio;
        thickness = pixels / ratio;
    } else if (ratio != 0) {
        // Mirrored, rotated and sheared painters come here: at a ratio of -0.5 a width of 0.8
        // grows to 2. A quarter turn makes the ratio 0, and the line then keeps its plain width.
        thickness = std::max(width, 1 / std::abs(ratio));
        start = middle - thickness / 2;
    }
    const QRectF box = across ? QRectF(std::min(line.x1(), line.x2()), start, std::abs(line.dx()), thickness)
                              : QRectF(start, std::min(line.y1(), line.y2()), thickness, std::abs(line.dy()));
    painter.fillRect(box, colour);
}

void fillGlyph(QPainter& painter, const PlacedGlyph& glyph, const QColor& colour)
{
    if (glyph.codePoint == 0)
        return;
    const QTransform base = painter.worldTransform();
    // The glyph's own mapping applies first and the painter's after it; the other way round, a
    // scaled or moved painter would misplace the glyph.
    painter.setWorldTransform(glyph.transform * base);
    painter.fillPath(musicOutline(glyph.codePoint), colour);
    painter.setWorldTransform(base);
}

} // namespace

void paintStaffLine(QPainter& painter, const QRectF& area, const StaffLine& line)
{
    paintStaffLine(painter, layoutStaffLine(area, line), line);
}

void paintStaffLine(QPainter& painter, const StaffGeometry& g, const StaffLine& line)
{
    if (g.space <= 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing);

    if (!g.cursorBand.isEmpty()) {
        painter.setBrush(CursorColour);
        const qreal radius = g.space / 2;
        painter.drawRoundedRect(g.cursorBand, radius, radius);
    }

    for (const QLineF& staffLine : g.staffLines)
        fillLine(painter, staffLine, StaffLineWidth * g.space, StaffInk);
    if (!g.joiningLine.isNull())
        fillLine(painter, g.joiningLine, JoiningWidth * g.space, StaffInk);
    for (const PlacedGlyph& sign : g.signs)
        fillGlyph(painter, sign, StaffInk);

    const std::size_t count = std::min(g.notes.size(), line.notes.size());
    for (std::size_t i = 0; i < count; ++i) {
        const StaffNote& note = line.notes[i];
        if (note.hidden)
            continue;
        const NoteParts& parts = g.notes[i];
        for (const QLineF& ledger : parts.ledgers)
            fillLine(painter, ledger, LedgerWidth * g.space, StaffInk);
        fillLine(painter, parts.stem, StemWidth * g.space, note.colour);
        painter.fillPath(noteHead(parts.centre, g.space), note.colour);
        fillGlyph(painter, parts.sign, note.colour);
    }
    painter.restore();
}

} // namespace notara::engraving
