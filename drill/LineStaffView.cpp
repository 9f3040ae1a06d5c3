/*
 * Draws the run's current line, or an empty staff outside a session. staffLineOf() turns the run's
 * state into the description the engraving code takes, and both painting and noteRect() go through
 * it with the same rectangle. The view stores only the idle staff, so a change in the run shows at
 * the next update().
 */
#include "drill/LineStaffView.h"

#include "drill/LineRun.h"
#include "engraving/StaffPainter.h"

#include <QPainter>

namespace notara::drill {

const QColor LineStaffView::RightColour(0x1b, 0x8f, 0x3f);
const QColor LineStaffView::WrongColour(0xd0, 0x24, 0x24);
const QColor LineStaffView::CorrectedColour(0xd9, 0x7a, 0x00);

namespace {

QColor colourOf(NoteMark mark)
{
    switch (mark) {
    case NoteMark::Right:
        return LineStaffView::RightColour;
    case NoteMark::Wrong:
        return LineStaffView::WrongColour;
    case NoteMark::Corrected:
        return LineStaffView::CorrectedColour;
    case NoteMark::Unplayed:
        break;
    }
    return Qt::black;
}

} // namespace

LineStaffView::LineStaffView(const LineRun& run, QWidget* parent)
    : QWidget(parent)
    , m_run(run)
{
    // Lets the paper painted by the panel show through around the staff.
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("读谱行"));
}

void LineStaffView::setIdleStaff(KeySignature key, StaffKind staff)
{
    // Does not repaint; the caller follows with update(), as LinePanel::refresh() does.
    m_idleKey = key;
    m_idleStaff = staff;
}

int LineStaffView::noteCount() const
{
    // The run keeps its last line after stopping, so it is the running check that brings the count
    // to 0.
    return m_run.isRunning() ? int(m_run.line().notes.size()) : 0;
}

static engraving::StaffLine staffLineOf(const LineRun& run, KeySignature idleKey, StaffKind idleStaff)
{
    engraving::StaffLine line;
    if (!run.isRunning()) {
        line.key = idleKey;
        line.staff = idleStaff;
        return line;
    }
    const ReadingLine& reading = run.line();
    line.key = reading.key;
    line.staff = reading.staff;
    line.cursor = run.cursor();
    for (int i = 0; i < int(reading.notes.size()); ++i) {
        const LineNote& note = reading.notes[std::size_t(i)];
        // A hidden note is flagged, not left out, so positions in this list match the run's
        // indexes.
        line.notes.push_back({note.written, note.clef, colourOf(run.mark(i)), run.isHidden(i)});
    }
    return line;
}

QRect LineStaffView::noteRect(int index) const
{
    if (index < 0 || index >= noteCount())
        return {};
    // Laid out afresh on each call, so the answer follows a resize or a new line.
    const engraving::StaffGeometry geometry =
        engraving::layoutStaffLine(QRectF(rect()), staffLineOf(m_run, m_idleKey, m_idleStaff));
    // Grows outward to whole pixels: an edge at 10.4 moves to 10, one at 18.2 to 19.
    return geometry.heads.at(std::size_t(index)).toAlignedRect();
}

void LineStaffView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    engraving::paintStaffLine(p, QRectF(rect()), staffLineOf(m_run, m_idleKey, m_idleStaff));
}

} // namespace notara::drill
