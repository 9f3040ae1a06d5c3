#include "engraving/StaffGeometry.h"

#include "engraving/MusicGlyphs.h"

#include <algorithm>
#include <cmath>

namespace notara::engraving {

namespace {

// Vertical room in half spaces. Each line gets what its own notes need above
// and below, never less than the clefs take, so a line near the staff is
// drawn as large as the area allows and one with ledger lines still fits; on
// the grand staff the staves are five spaces apart.
constexpr int LeastAbove = 5;
constexpr int LeastBelow = 5;
// How far past its own step a note reaches: its head, and a flat's stem.
constexpr int HeadReach = 3;
constexpr int GrandGap = 10;
constexpr int StaffHeight = TopLineStep - BottomLineStep;

// Horizontal measures in spaces.
constexpr qreal Margin = 0.5;
constexpr qreal BraceRoom = 1.6;
constexpr qreal BraceWidth = 0.9;
constexpr qreal BraceGap = 0.25;
constexpr qreal ClefIndent = 0.8;
constexpr qreal ClefRoom = 3.9;
constexpr qreal KeyGap = 1.0;
constexpr qreal SlotLeast = 3.4;
// Heads sit right of their slot's middle, leaving the left to accidentals.
constexpr qreal HeadShift = 0.35;
constexpr qreal HeadHalfWidth = 0.63;
constexpr qreal HeadHalfHeight = 0.44;
constexpr qreal StemWidth = 0.1;
constexpr qreal StemSteps = 7;
constexpr qreal LedgerHalfWidth = 0.88;
// Between two signs of a key signature, and between a note's sign and its
// head, which clears a stem down at the head's left.
constexpr qreal SignGap = 0.2;
constexpr qreal HeadSignGap = 0.35;
constexpr qreal CursorWidth = 3.2;

struct SignSize {
    qreal width;
    qreal height;
};

SignSize signSize(Accidental accidental)
{
    switch (accidental) {
    case Accidental::Sharp:
        return {1.2, 2.7};
    case Accidental::Flat:
        return {0.95, 2.3};
    case Accidental::Natural:
        return {0.9, 2.6};
    case Accidental::None:
        break;
    }
    return {0, 0};
}

char32_t signGlyph(Accidental accidental)
{
    switch (accidental) {
    case Accidental::Sharp:
        return Glyph::Sharp;
    case Accidental::Flat:
        return Glyph::Flat;
    case Accidental::Natural:
        return Glyph::Natural;
    case Accidental::None:
        break;
    }
    return 0;
}

// A sign stretched to its size in spaces, its counter on `y`, its right edge at `right`.
PlacedGlyph placeSign(Accidental accidental, qreal right, qreal y, qreal space)
{
    const char32_t code = signGlyph(accidental);
    const MusicGlyph& glyph = musicGlyph(code);
    const SignSize size = signSize(accidental);
    QTransform t;
    t.translate(right, y);
    t.scale(size.width * space / glyph.bounds.width(), size.height * space / glyph.bounds.height());
    t.translate(-glyph.bounds.right(), -glyph.reference);
    return {code, t};
}

// A clef at the font's own size for the space, its reference on its line.
PlacedGlyph placeClef(Clef clef, qreal left, qreal lineY, qreal space)
{
    const char32_t code = clef == Clef::Treble ? Glyph::TrebleClef : Glyph::BassClef;
    const MusicGlyph& glyph = musicGlyph(code);
    const qreal scale = space / fontStaffSpace();
    QTransform t;
    t.translate(left, lineY);
    t.scale(scale, scale);
    t.translate(-glyph.bounds.left(), -glyph.reference);
    return {code, t};
}

PlacedGlyph placeBrace(qreal right, qreal top, qreal bottom, qreal space)
{
    const MusicGlyph& glyph = musicGlyph(Glyph::Brace);
    QTransform t;
    t.translate(right, top);
    t.scale(BraceWidth * space / glyph.bounds.width(), (bottom - top) / glyph.bounds.height());
    t.translate(-glyph.bounds.right(), -glyph.bounds.top());
    return {Glyph::Brace, t};
}

qreal keyWidth(KeySignature key)
{
    const int count = std::abs(key.fifths());
    if (count == 0)
        return 0;
    const Accidental sign = key.fifths() > 0 ? Accidental::Sharp : Accidental::Flat;
    return count * (signSize(sign).width + SignGap) + KeyGap;
}

std::vector<Clef> clefsOf(StaffKind staff)
{
    switch (staff) {
    case StaffKind::Treble:
        return {Clef::Treble};
    case StaffKind::Bass:
        return {Clef::Bass};
    case StaffKind::Grand:
        break;
    }
    return {Clef::Treble, Clef::Bass};
}

// A note's head box and other parts in its slot, on the staff of `clef`.
NoteParts placeNote(StaffGeometry& g, const QRectF& slot, Clef clef, const SpelledNote& written,
                    Accidental accidental)
{
    const qreal space = g.space;
    const int step = staffStep(written, clef);
    NoteParts parts;
    parts.slot = slot;
    parts.centre = QPointF(slot.center().x() + HeadShift * space, g.stepY(clef, step));
    const QPointF c = parts.centre;
    g.heads.emplace_back(c.x() - HeadHalfWidth * space, c.y() - HeadHalfHeight * space, 2 * HeadHalfWidth * space,
                         2 * HeadHalfHeight * space);

    const bool down = stemDown(step);
    const qreal stemX = c.x() + (down ? -1 : 1) * (HeadHalfWidth - StemWidth / 2) * space;
    const qreal endStep = down ? std::min<qreal>(step - StemSteps, MiddleLineStep)
                               : std::max<qreal>(step + StemSteps, MiddleLineStep);
    parts.stem = QLineF(stemX, c.y(), stemX, g.stepY(clef, BottomLineStep) - endStep * space / 2);
    for (int ledger : ledgerSteps(step)) {
        const qreal y = g.stepY(clef, ledger);
        parts.ledgers.emplace_back(c.x() - LedgerHalfWidth * space, y, c.x() + LedgerHalfWidth * space, y);
    }
    parts.accidental = accidental;
    if (accidental != Accidental::None)
        parts.sign = placeSign(accidental, c.x() - (HeadHalfWidth + HeadSignGap) * space, c.y(), space);
    return parts;
}

} // namespace

qreal StaffGeometry::stepY(Clef clef, int step) const
{
    return (clef == Clef::Treble ? trebleBottom : bassBottom) - step * space / 2;
}

StaffGeometry layoutStaffLine(const QRectF& area, const StaffLine& line)
{
    StaffGeometry g;
    const bool grand = line.staff == StaffKind::Grand;
    int roomAbove = LeastAbove;
    int roomBelow = LeastBelow;
    for (const StaffNote& note : line.notes) {
        const int step = staffStep(note.written, grand ? note.clef : clefsOf(line.staff).front());
        const bool onTop = !grand || note.clef == Clef::Treble;
        const bool onBottom = !grand || note.clef == Clef::Bass;
        if (onTop)
            roomAbove = std::max(roomAbove, step - TopLineStep + HeadReach);
        if (onBottom)
            roomBelow = std::max(roomBelow, BottomLineStep - step + HeadReach);
    }
    const int halfSpaces = roomAbove + (grand ? 2 * StaffHeight + GrandGap : StaffHeight) + roomBelow;
    const qreal left = grand ? BraceRoom : Margin;
    const qreal across = left + ClefIndent + ClefRoom + keyWidth(line.key)
        + SlotLeast * qreal(std::max<std::size_t>(line.notes.size(), 1)) + Margin;
    const qreal space = std::min(area.height() / (halfSpaces / 2.0), area.width() / across);
    if (!(space > 0))
        return g;
    g.space = space;

    const qreal top = area.top() + (area.height() - halfSpaces * space / 2) / 2;
    const qreal roomBottom = top + halfSpaces * space / 2;
    g.trebleBottom = top + (roomAbove + StaffHeight) * space / 2;
    g.bassBottom = grand ? g.trebleBottom + (GrandGap + StaffHeight) * space / 2 : g.trebleBottom;

    const qreal lineLeft = area.left() + left * space;
    const qreal lineRight = area.right() - Margin * space;
    const std::vector<Clef> clefs = clefsOf(line.staff);
    for (Clef clef : clefs)
        for (int step = TopLineStep; step >= BottomLineStep; step -= 2)
            g.staffLines.emplace_back(lineLeft, g.stepY(clef, step), lineRight, g.stepY(clef, step));
    if (grand) {
        const qreal upper = g.stepY(Clef::Treble, TopLineStep);
        const qreal lower = g.stepY(Clef::Bass, BottomLineStep);
        g.joiningLine = QLineF(lineLeft, upper, lineLeft, lower);
        g.signs.push_back(placeBrace(lineLeft - BraceGap * space, upper, lower, space));
    }

    // Clefs, then the key signature's signs where the clef has them.
    const qreal clefLeft = lineLeft + ClefIndent * space;
    const qreal keyLeft = clefLeft + ClefRoom * space;
    const Accidental keySign = line.key.fifths() > 0 ? Accidental::Sharp : Accidental::Flat;
    const qreal keyPitch = (signSize(keySign).width + SignGap) * space;
    for (Clef clef : clefs) {
        g.signs.push_back(placeClef(clef, clefLeft, g.stepY(clef, clef == Clef::Treble ? 2 : 6), space));
        const std::vector<int> steps = keySignatureSteps(line.key, clef);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const qreal right = keyLeft + qreal(i) * keyPitch + signSize(keySign).width * space;
            g.signs.push_back(placeSign(keySign, right, g.stepY(clef, steps[i]), space));
        }
    }

    // The notes, evenly across what is left.
    const qreal notesLeft = keyLeft + keyWidth(line.key) * space;
    const std::size_t count = line.notes.size();
    const qreal slotWidth = count > 0 ? (lineRight - notesLeft) / qreal(count) : 0;
    std::vector<SpelledNote> written;
    written.reserve(count);
    for (const StaffNote& note : line.notes)
        written.push_back(note.written);
    const std::vector<Accidental> accidentals = lineAccidentals(line.key, written);
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF slot(notesLeft + qreal(i) * slotWidth, top, slotWidth, roomBottom - top);
        const StaffNote& note = line.notes[i];
        g.notes.push_back(placeNote(g, slot, grand ? note.clef : clefs.front(), note.written, accidentals[i]));
    }

    if (line.cursor >= 0 && std::size_t(line.cursor) < count) {
        const NoteParts& at = g.notes[std::size_t(line.cursor)];
        const qreal width = std::min(at.slot.width(), CursorWidth * space);
        const qreal middle = at.centre.x() - HeadShift * space;
        g.cursorBand = QRectF(middle - width / 2, top, width, roomBottom - top);
    }
    return g;
}

} // namespace notara::engraving
