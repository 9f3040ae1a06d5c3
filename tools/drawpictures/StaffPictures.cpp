// Every keyboard note on a one-line staff: treble or bass clef, spelt with
// sharps or with flats.
#include "NotePictures.h"

#include "Canvas.h"
#include "drill/NotePicture.h"
#include "core/Pitch.h"

#include <QPainter>
#include <QTransform>

#include <array>

namespace notara::tools {

namespace {

using namespace notara::drill;

constexpr int BottomLine = 156;
constexpr int HalfSpace = 8;
constexpr int LineGap = 2 * HalfSpace;
constexpr int StemX = 156;
constexpr int StemUpLength = 44;
constexpr int StemDownLength = 48;
constexpr int LedgerHalfWidth = 20;

// The second contour of a sign is its counter (the hole of the sharp, the
// bowl of the flat); its middle is what has to sit on the line or space.
qreal counterMiddle(const QPainterPath& sign)
{
    const QList<QPolygonF> contours = sign.toSubpathPolygons();
    if (contours.size() < 2)
        return sign.boundingRect().center().y();
    return contours.at(1).boundingRect().center().y();
}

// The treble clef's spiral turns round the G line exactly where the outline
// reaches furthest right.
qreal trebleReference(const QPainterPath& clef)
{
    QPointF rightmost(-1e9, 0);
    for (const QPolygonF& contour : clef.toSubpathPolygons())
        for (const QPointF& point : contour)
            if (point.x() > rightmost.x())
                rightmost = point;
    return rightmost.y();
}

// The bass clef's two dots straddle the F line: the small contours at the right.
qreal bassReference(const QPainterPath& clef)
{
    const qreal width = clef.boundingRect().width();
    QRectF dots;
    for (const QPolygonF& contour : clef.toSubpathPolygons()) {
        const QRectF box = contour.boundingRect();
        if (box.width() < width / 4)
            dots = dots.united(box);
    }
    return dots.isValid() ? dots.center().y() : clef.boundingRect().center().y();
}

// Scales an outline to fill `box`, moves its reference height onto `targetY`
// and, where that leaves it overhanging the box, shrinks it about that point;
// horizontally it is centred in the box.
QPainterPath placeGlyph(const QPainterPath& outline, qreal referenceY, qreal targetY, const QRectF& box)
{
    const QRectF bounds = outline.boundingRect();
    qreal scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    const qreal above = (referenceY - bounds.top()) * scale;
    const qreal below = (bounds.bottom() - referenceY) * scale;
    qreal shrink = 1.0;
    if (targetY - above < box.top())
        shrink = std::min(shrink, (targetY - box.top()) / above);
    if (targetY + below > box.bottom())
        shrink = std::min(shrink, (box.bottom() - targetY) / below);
    scale *= shrink;

    QTransform t;
    t.translate(box.center().x(), targetY);
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -referenceY);
    return t.map(outline);
}

// Scales an outline into a box of the given width and height, its reference
// height on `targetY` and its right edge at `right`.
QPainterPath fitSign(const QPainterPath& outline, qreal referenceY, qreal width, qreal height,
                     qreal right, qreal targetY)
{
    const QRectF bounds = outline.boundingRect();
    QTransform t;
    t.translate(right, targetY);
    t.scale(width / bounds.width(), height / bounds.height());
    t.translate(-bounds.right(), -referenceY);
    return t.map(outline);
}

// Diatonic step count from C0: the letter carries the sign, so C sharp
// stands on C's degree and D flat on D's.
int diatonicNumber(int note, Spelling spelling)
{
    static constexpr std::array<int, 12> sharpLetters{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr std::array<int, 12> flatLetters{0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    const auto& letters = spelling == Spelling::Sharps ? sharpLetters : flatLetters;
    return note / 12 * 7 + letters[note % 12];
}

// A filled note head tilted like an engraved one, about 20 by 14 pixels.
QPainterPath noteHead(QPointF centre)
{
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), 10.4, 6.4);
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(-20);
    return t.map(ellipse);
}

} // namespace

QImage staffPicture(const NotePicture& picture, int scale)
{
    const int note = picture.note;
    const bool treble = picture.clef() == Clef::Treble;
    const Spelling spelling = picture.spelling();

    QImage image = greyCanvas(scale);
    QPainter p(&image);
    p.setPen(Qt::NoPen);

    for (int i = 0; i < 5; ++i)
        p.fillRect(0, BottomLine - i * LineGap, PictureSide, 1, Ink);

    p.setRenderHint(QPainter::Antialiasing);
    if (treble) {
        const QPainterPath clef = musicOutline(0x1D11E);
        p.fillPath(placeGlyph(clef, trebleReference(clef), BottomLine - LineGap, QRectF(22, 68, 41, 111)),
                   Ink);
    } else {
        const QPainterPath clef = musicOutline(0x1D122);
        p.fillPath(placeGlyph(clef, bassReference(clef), BottomLine - 3 * LineGap, QRectF(20, 91, 45, 55)),
                   Ink);
    }

    // Bottom line: E4 in the treble clef, G2 in the bass clef.
    const int bottomNote = treble ? 64 : 43;
    const int steps = diatonicNumber(note, spelling) - diatonicNumber(bottomNote, Spelling::Sharps);
    const int headY = BottomLine - HalfSpace * steps;
    const bool stemDown = note >= (treble ? 70 : 49);
    const qreal headX = stemDown ? StemX + 10.5 : StemX - 9.5;
    const QPointF centre(headX, headY + 0.5);

    p.setRenderHint(QPainter::Antialiasing, false);
    const int ledgerLeft = int(headX) - LedgerHalfWidth;
    for (int y = BottomLine + LineGap; y <= headY; y += LineGap)
        p.fillRect(ledgerLeft, y, 2 * LedgerHalfWidth, 1, Ink);
    for (int y = BottomLine - 5 * LineGap; y >= headY; y -= LineGap)
        p.fillRect(ledgerLeft, y, 2 * LedgerHalfWidth, 1, Ink);
    if (stemDown)
        p.fillRect(StemX, headY, 1, StemDownLength, Ink);
    else
        p.fillRect(StemX, headY - StemUpLength, 1, StemUpLength, Ink);

    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(noteHead(centre), Ink);

    if (!isNatural(note)) {
        if (spelling == Spelling::Sharps) {
            const QPainterPath sharp = musicOutline(0x266F);
            p.fillPath(fitSign(sharp, counterMiddle(sharp), 20, 42, 130, centre.y()), Ink);
        } else {
            const QPainterPath flat = musicOutline(0x266D);
            p.fillPath(fitSign(flat, counterMiddle(flat), 16, 38, 129, centre.y()), Ink);
        }
    }
    p.end();
    return narrowed(image, note);
}

} // namespace notara::tools
