#pragma once

// A line of notes on a staff, and where each of its parts goes in an area:
// what paintStaffLine() draws, and what a widget hit-tests, shows to
// assistive tools and places a cursor by.

#include "core/Notation.h"
#include "engraving/StaffLayout.h"

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QTransform>

#include <vector>

namespace notara::engraving {

struct StaffNote {
    SpelledNote written;
    // Which staff of the grand staff it stands on; a single staff's own clef
    // places every note on it.
    Clef clef = Clef::Treble;
    QColor colour = Qt::black;
    // Keeps its place and its part in the line's accidentals, but draws
    // nothing of its own.
    bool hidden = false;
};

struct StaffLine {
    KeySignature key;
    StaffKind staff = StaffKind::Treble;
    std::vector<StaffNote> notes;
    int cursor = -1;   // index of the note to play next, -1 none
};

// A glyph of the music font mapped from its outline into the area.
struct PlacedGlyph {
    char32_t codePoint = 0;   // 0: nothing to draw
    QTransform transform;
};

// One note's parts besides its head.
struct NoteParts {
    QRectF slot;                // the column the note owns, as tall as the staff's room
    QPointF centre;             // of the head
    QLineF stem;                // along its middle
    std::vector<QLineF> ledgers;
    Accidental accidental = Accidental::None;
    PlacedGlyph sign;           // the accidental's glyph
};

struct StaffGeometry {
    qreal space = 0;                    // between two staff lines; 0 when nothing fits
    qreal trebleBottom = 0;             // the bottom line of each staff; on a
    qreal bassBottom = 0;               // single staff both are its own
    std::vector<QLineF> staffLines;     // top to bottom
    QLineF joiningLine;                 // the grand staff's, at the left
    std::vector<PlacedGlyph> signs;     // brace, clefs and key signatures
    std::vector<QRectF> heads;          // each note's head box, by index
    std::vector<NoteParts> notes;       // by index too
    QRectF cursorBand;                  // empty without a cursor

    // Where a step of the staff with `clef` is, vertically.
    qreal stepY(Clef clef, int step) const;
};

// Staff space comes from the area's height, or its width when the line would
// not fit across; the room above and below each staff is fixed per staff
// kind, so lines of any notes lie alike.
StaffGeometry layoutStaffLine(const QRectF& area, const StaffLine& line);

} // namespace notara::engraving
