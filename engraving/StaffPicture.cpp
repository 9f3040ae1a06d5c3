/*
 * Draws a single note on a five-line staff into a greyscale image, in coordinates of a 250-unit
 * square whatever the scale. The staff, clef, ledger lines, stem, head and accidental are filled
 * in that order on a white canvas, which is then cut to the note's width. Heights derive from the
 * bottom line's y and the half space, with y growing downwards. Antialiasing is off for straight
 * lines, to keep them hard-edged, and on for outlines.
 */
#include "engraving/StaffPicture.h"

#include "core/Pitch.h"
#include "engraving/MusicGlyphs.h"
#include "engraving/StaffLayout.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace notara::engraving {

namespace {

constexpr int BottomLine = 156;
constexpr int HalfSpace = 8;
constexpr int LineGap = 2 * HalfSpace;
constexpr int StemX = 156;
constexpr int StemUpLength = 44;
constexpr int StemDownLength = 48;
constexpr int LedgerHalfWidth = 20;
// The pictures turn the stem down from these keys, whatever the spelling, so
// A♯4 stems down as B♭4 does; they have always been drawn so.
constexpr int FirstTrebleStemDown = 70;
// Spelt with flats, key 49 is D♭3 at step 4, the middle line of the bass staff, just as key 70 is
// B♭4 on the treble's.
constexpr int FirstBassStemDown = 49;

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
    // The targetY given must lie inside the box, or the factor would reach zero or turn negative.
    // For the bass clef, with its target at 108 and the box ending at 146, an outline reaching 40
    // below the target shrinks by 38 / 40 = 0.95.
    if (targetY - above < box.top())
        shrink = std::min(shrink, (targetY - box.top()) / above);
    if (targetY + below > box.bottom())
        shrink = std::min(shrink, (box.bottom() - targetY) / below);
    scale *= shrink;

    // The last call acts on the outline first: its reference point goes to the origin, is scaled
    // there, and then moves to the target.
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
    // Width and height scale separately, so the sign fills the given size exactly and may change
    // its proportions, unlike in placeGlyph().
    t.scale(width / bounds.width(), height / bounds.height());
    t.translate(-bounds.right(), -referenceY);
    return t.map(outline);
}

} // namespace

QImage greyCanvas(int scale)
{
    QImage image(PictureSide * scale, PictureSide * scale, QImage::Format_Grayscale8);
    // At scale 2 the image is 500 pixels wide, yet painters still count 250 across it.
    image.setDevicePixelRatio(scale);
    image.fill(255);
    return image;
}

QImage narrowed(const QImage& image, int note)
{
    // Image sizes and copy() count device pixels, so the width needs the ratio: at scale 2 a
    // narrow picture keeps 496 of 500, losing the strip at its right.
    const int width = qRound((note >= FirstNarrowNote ? NarrowWidth : PictureSide) * image.devicePixelRatio());
    return width == image.width() ? image : image.copy(0, 0, width, image.height());
}

QImage staffPicture(int note, Clef clef, Spelling spelling, int scale)
{
    const bool treble = clef == Clef::Treble;

    QImage image = greyCanvas(scale);
    QPainter p(&image);
    p.setPen(Qt::NoPen);

    for (int i = 0; i < 5; ++i)
        p.fillRect(0, BottomLine - i * LineGap, PictureSide, 1, Ink);

    p.setRenderHint(QPainter::Antialiasing);
    if (treble) {
        const MusicGlyph& glyph = musicGlyph(Glyph::TrebleClef);
        p.fillPath(placeGlyph(glyph.outline, glyph.reference, BottomLine - LineGap, QRectF(22, 68, 41, 111)),
                   Ink);
    } else {
        const MusicGlyph& glyph = musicGlyph(Glyph::BassClef);
        p.fillPath(placeGlyph(glyph.outline, glyph.reference, BottomLine - 3 * LineGap, QRectF(20, 91, 45, 55)),
                   Ink);
    }

    const int steps = staffStep(spelledWith(note, spelling), clef);
    // Middle C, key 60, is step -2 in the treble clef, so its head stands at 156 + 16 = 172, one
    // line gap below the staff.
    const int headY = BottomLine - HalfSpace * steps;
    const bool down = note >= (treble ? FirstTrebleStemDown : FirstBassStemDown);
    const qreal headX = down ? StemX + 10.5 : StemX - 9.5;
    // Staff lines fill from y to y + 1, so the extra half puts the head's centre in the middle of
    // the line's thickness.
    const QPointF centre(headX, headY + 0.5);

    p.setRenderHint(QPainter::Antialiasing, false);
    const int ledgerLeft = int(headX) - LedgerHalfWidth;
    // A head at 172 gets one ledger line, and one at 164, in the space under the staff, gets none.
    // The second loop does the same upwards from 76, so at most one of the two draws anything.
    for (int y = BottomLine + LineGap; y <= headY; y += LineGap)
        p.fillRect(ledgerLeft, y, 2 * LedgerHalfWidth, 1, Ink);
    for (int y = BottomLine - 5 * LineGap; y >= headY; y -= LineGap)
        p.fillRect(ledgerLeft, y, 2 * LedgerHalfWidth, 1, Ink);
    if (down)
        p.fillRect(StemX, headY, 1, StemDownLength, Ink);
    else
        p.fillRect(StemX, headY - StemUpLength, 1, StemUpLength, Ink);

    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(noteHead(centre, LineGap), Ink);

    // The sign's right edge stays put whichever way the stem points, although the head's centre
    // moves between 146.5 and 166.5.
    if (!isNatural(note)) {
        if (spelling == Spelling::Sharps) {
            const MusicGlyph& sharp = musicGlyph(Glyph::Sharp);
            p.fillPath(fitSign(sharp.outline, sharp.reference, 20, 42, 130, centre.y()), Ink);
        } else {
            const MusicGlyph& flat = musicGlyph(Glyph::Flat);
            p.fillPath(fitSign(flat.outline, flat.reference, 16, 38, 129, centre.y()), Ink);
        }
    }
    p.end();
    return narrowed(image, note);
}

} // namespace notara::engraving
