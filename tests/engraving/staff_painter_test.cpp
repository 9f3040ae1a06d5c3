// Paints lines into offscreen images and reads the pixels back where the
// geometry says each part is.
#include "engraving/StaffPainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace notara::engraving {
namespace {

const QColor Visible(200, 0, 0);
const QColor Hidden(0, 0, 200);

SpelledNote note(int letter, int alter, int octave)
{
    return {letter, alter, octave};
}

// C♯ major on the grand staff: a note with ledger lines in each staff, one
// of them hidden, and a sign the line itself needs (B natural).
StaffLine grandLine()
{
    StaffLine line;
    line.key = KeySignature(7);
    line.staff = StaffKind::Grand;
    line.notes = {
        {note(0, 1, 4), Clef::Treble, Visible},        // C♯4, on a ledger line
        {note(6, 0, 3), Clef::Bass, Visible},          // B3 with its natural
        {note(0, 1, 4), Clef::Treble, Hidden, true},   // C♯4 again, read ahead
        {note(1, 1, 2), Clef::Bass, Visible},          // D♯2, below the bass staff
        {note(5, 1, 5), Clef::Treble, Hidden, true},   // A♯5, above the treble staff
        {note(4, 1, 4), Clef::Treble, Visible},
    };
    line.cursor = 1;
    return line;
}

QImage paint(const StaffLine& line, QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintStaffLine(painter, QRectF(QPointF(0, 0), QSizeF(size)), line);
    return image;
}

QRgb at(const QImage& image, QPointF point)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(int(std::floor(point.x() * ratio)), int(std::floor(point.y() * ratio)));
}

class StaffPainterTest : public testing::TestWithParam<qreal> {};

TEST_P(StaffPainterTest, InkWhereTheGeometryPutsAVisibleNoteAndNoneForAHiddenOne)
{
    const qreal ratio = GetParam();
    const QSize size(800, 250);
    const StaffLine line = grandLine();
    const StaffGeometry geometry = layoutStaffLine(QRectF(QPointF(0, 0), QSizeF(size)), line);
    const QImage image = paint(line, size, ratio);
    ASSERT_EQ(geometry.heads.size(), line.notes.size());
    ASSERT_GT(geometry.space, 5);

    for (std::size_t i = 0; i < line.notes.size(); ++i) {
        const QRectF head = geometry.heads[i];
        const NoteParts& parts = geometry.notes[i];
        if (i != 1 && i != 5) {
            ASSERT_FALSE(parts.ledgers.empty()) << "note " << i;
        }
        // Beside the head, on the ledger line.
        const QPointF onLedger = parts.ledgers.empty()
            ? QPointF()
            : QPointF(head.right() + geometry.space * 0.2, parts.ledgers.front().y1());
        if (line.notes[i].hidden) {
            // Only the cursor band and the staff may be there, never ink.
            for (qreal dx : {-0.25, 0.0, 0.25})
                for (qreal dy : {-0.2, 0.0, 0.2})
                    EXPECT_EQ(qAlpha(at(image, head.center() + QPointF(dx, dy) * geometry.space)), 0)
                        << "note " << i << " at ratio " << ratio;
            EXPECT_EQ(qAlpha(at(image, onLedger)), 0) << "ledger of note " << i;
        } else {
            EXPECT_EQ(at(image, head.center()), Visible.rgb()) << "note " << i << " at ratio " << ratio;
            if (!parts.ledgers.empty()) {
                EXPECT_GT(qAlpha(at(image, onLedger)), 128) << "ledger of note " << i;
            }
        }
    }
    // The cursor's band shows behind the second note, off its head.
    const NoteParts& cursor = geometry.notes[1];
    const QPointF inBand(cursor.slot.center().x(), geometry.cursorBand.top() + geometry.space);
    EXPECT_TRUE(geometry.cursorBand.contains(inBand));
    EXPECT_GT(qAlpha(at(image, inBand)), 0);
    EXPECT_LT(qAlpha(at(image, inBand)), 128);
    // The natural the line needs stands left of B3's head.
    EXPECT_EQ(cursor.accidental, Accidental::Natural);
    EXPECT_LT(cursor.sign.transform.map(QPointF(0, 0)).x(), geometry.heads[1].left());
}

TEST_P(StaffPainterTest, StaffLinesAreWholeDevicePixels)
{
    const qreal ratio = GetParam();
    StaffLine line;
    line.key = KeySignature(-7);
    const QImage image = paint(line, QSize(600, 250), ratio);
    const StaffGeometry geometry = layoutStaffLine(QRectF(0, 0, 600, 250), line);
    ASSERT_EQ(geometry.staffLines.size(), 5U);
    const int x = int(std::round((geometry.staffLines.front().x2() - geometry.space) * ratio));
    for (const QLineF& staffLine : geometry.staffLines) {
        const int middle = int(std::floor(staffLine.y1() * ratio));
        int opaque = 0;
        for (int y = middle - 4; y <= middle + 4; ++y) {
            const int alpha = qAlpha(image.pixel(x, y));
            EXPECT_TRUE(alpha == 0 || alpha == 255) << "row " << y << " alpha " << alpha;
            opaque += alpha == 255;
        }
        EXPECT_GE(opaque, 1);
        // Thin: about a tenth of a space, in whole device pixels.
        EXPECT_LE(opaque, int(std::ceil(0.1 * geometry.space * ratio)) + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, StaffPainterTest, testing::Values(1.0, 1.5, 2.0));

TEST(StaffGeometryTest, NotesStandInOrderWithinTheAreaAndTheStaffLinesFollowTheKind)
{
    const QRectF area(10, 20, 800, 250);
    StaffLine line = grandLine();
    const StaffGeometry grand = layoutStaffLine(area, line);
    EXPECT_EQ(grand.staffLines.size(), 10U);
    EXPECT_FALSE(grand.joiningLine.isNull());
    for (std::size_t i = 0; i < grand.heads.size(); ++i) {
        EXPECT_TRUE(area.contains(grand.heads[i])) << i;
        if (i > 0) {
            EXPECT_GT(grand.heads[i].left(), grand.heads[i - 1].right()) << i;
        }
    }
    line.staff = StaffKind::Bass;
    const StaffGeometry bass = layoutStaffLine(area, line);
    EXPECT_EQ(bass.staffLines.size(), 5U);
    EXPECT_TRUE(bass.joiningLine.isNull());
    // On a single staff every note stands by the staff's clef.
    EXPECT_DOUBLE_EQ(bass.heads[0].center().y(), bass.stepY(Clef::Bass, staffStep(line.notes[0].written, Clef::Bass)));

    line.cursor = int(line.notes.size());
    EXPECT_TRUE(layoutStaffLine(area, line).cursorBand.isEmpty());
    EXPECT_EQ(layoutStaffLine(QRectF(), line).space, 0);
}

} // namespace
} // namespace notara::engraving
