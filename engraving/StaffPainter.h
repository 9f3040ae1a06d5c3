#pragma once

// Paints a line of notes on its staff in vectors, sharp at any device pixel
// ratio: staff, clefs and key signature in ink, each note in its colour, the
// cursor as a soft band behind the note to play.

#include "engraving/StaffGeometry.h"

class QPainter;

namespace notara::engraving {

inline const QColor StaffInk(0, 0, 0);
inline const QColor CursorColour(70, 140, 230, 56);

void paintStaffLine(QPainter& painter, const QRectF& area, const StaffLine& line);
// The same, with the geometry layoutStaffLine() made for the area and line.
void paintStaffLine(QPainter& painter, const StaffGeometry& geometry, const StaffLine& line);

} // namespace notara::engraving
