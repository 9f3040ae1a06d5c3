// Every keyboard note's name in numbered notation: the scale degree's digit,
// octave dots above or below it, and for a black key both spellings side by
// side, sharp and flat.
#include "NotePictures.h"

#include "Canvas.h"
#include "core/Pitch.h"

#include <QPainter>
#include <QTransform>

#include <array>
#include <cmath>

namespace notara::tools {

namespace {

constexpr int DigitTop = 88;
constexpr int DigitHeight = 70;
constexpr int DigitSlot = 34;
// Digits are drawn a little condensed, as numbered notation is usually set.
constexpr qreal DigitCondense = 0.74;
constexpr int DotSize = 7;
constexpr int DotPitch = 12;
// Two dots below reach down to y 196, three above up to y 38; the dot next to
// the digit stays put however many follow.
constexpr int NearestDotBelowTop = 196 - DotSize - DotPitch;
constexpr int NearestDotAboveTop = 38 + 2 * DotPitch;

// Fills an outline with a hairline of extra weight so the thin music-font
// signs stand up beside the bold digits.
void fillBold(QPainter& p, const QPainterPath& path, qreal weight)
{
    p.save();
    p.setPen(QPen(Ink, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Ink);
    p.drawPath(path);
    p.restore();
}

QPainterPath digitOutline(int digit, qreal slotLeft)
{
    QPainterPath path;
    path.addText(0, 0, sansFont(OutlineSize, true), QString::number(digit));
    const QRectF bounds = path.boundingRect();
    const qreal sy = DigitHeight / bounds.height();
    const qreal sx = sy * DigitCondense;
    QTransform t;
    t.translate(slotLeft + DigitSlot / 2.0, DigitTop);
    t.scale(sx, sy);
    t.translate(-bounds.center().x(), -bounds.top());
    return t.map(path);
}

// Low octaves carry dots below the digit, high ones above; octave group 5
// (from middle C) has none.
void octaveDots(QPainter& p, int note, qreal digitCentreX)
{
    const int group = octaveGroup(note);
    const int count = std::abs(group - 5);
    const bool above = group > 5;
    for (int i = 0; i < count; ++i) {
        const int top = above ? NearestDotAboveTop - i * DotPitch : NearestDotBelowTop + i * DotPitch;
        p.drawEllipse(QRectF(digitCentreX - DotSize / 2.0, top, DotSize, DotSize));
    }
}

// One name: the digit with, for an accidental, its sign in front at the
// digit's upper half, as numbered notation writes it.
void numberedName(QPainter& p, int note, int degree, char32_t sign, qreal left)
{
    qreal slotLeft = left;
    if (sign) {
        const bool sharp = sign == 0x266F;
        const QPainterPath outline = musicOutline(sign);
        const qreal height = sharp ? 44 : 48;
        const qreal width = sharp ? 24 : 19;
        const QRectF bounds = outline.boundingRect();
        QTransform t;
        t.translate(left + 1, DigitTop - 3);
        t.scale(width / bounds.width(), height / bounds.height());
        t.translate(-bounds.left(), -bounds.top());
        fillBold(p, t.map(outline), 1.6);
        slotLeft = left + width + 6;
    }
    p.fillPath(digitOutline(degree, slotLeft), Ink);
    octaveDots(p, note, slotLeft + DigitSlot / 2.0);
}

} // namespace

QImage namePicture(int note, int scale)
{
    static constexpr std::array<int, 12> sharpDegrees{1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7};
    static constexpr std::array<int, 12> flatDegrees{1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7};

    QImage image = greyCanvas(scale);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.setRenderHint(QPainter::Antialiasing);

    const int pitchClass = note % 12;
    if (isNatural(note)) {
        numberedName(p, note, sharpDegrees[pitchClass], 0, (PictureSide - DigitSlot) / 2.0);
    } else {
        numberedName(p, note, sharpDegrees[pitchClass], 0x266F, 28);
        numberedName(p, note, flatDegrees[pitchClass], 0x266D, 153);
    }

    // A one-pixel frame on the picture's edge, filled rather than stroked so
    // that it stays on the edge at every scale.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int far = PictureSide - 1;
    p.fillRect(0, 0, PictureSide, 1, FrameGrey);
    p.fillRect(0, far, PictureSide, 1, FrameGrey);
    p.fillRect(0, 0, 1, PictureSide, FrameGrey);
    p.fillRect(far, 0, 1, PictureSide, FrameGrey);
    p.end();
    return narrowed(image, note);
}

} // namespace notara::tools
