#pragma once

#include "core/Notation.h"

#include <QColor>
#include <QWidget>

namespace notara::drill {

class LineRun;

// The line as the run holds it, drawn on its staff: played notes in their
// colours, the notes read ahead hidden, a soft band at the note to play.
class LineStaffView final : public QWidget {
    Q_OBJECT
public:
    static const QColor RightColour;
    static const QColor WrongColour;
    static const QColor CorrectedColour;

    explicit LineStaffView(const LineRun& run, QWidget* parent = nullptr);

    const LineRun& run() const { return m_run; }
    // The staff outside a session: the chosen key on the chapter's staff.
    void setIdleStaff(KeySignature key, StaffKind staff);
    // Where a note's head is drawn, in the view's coordinates; empty when the
    // line has no such note.
    QRect noteRect(int index) const;
    int noteCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LineRun& m_run;
    KeySignature m_idleKey;
    StaffKind m_idleStaff = StaffKind::Treble;
};

// Lets assistive tools read the line: one item a note, named by its written
// name unless read ahead hides it, described by what became of it.
void installLineAccessibility();

} // namespace notara::drill
