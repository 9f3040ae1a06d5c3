// The note pictures: every keyboard note on a one-line staff in four
// spellings and clef choices, its numbered-notation name, and the two cards
// shown before and after a round.
#include "Canvas.h"

#include "drill/Pitch.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <array>
#include <cmath>

namespace notara::tools {

namespace {

using namespace notara::drill;

constexpr int Side = 250;
// The pictures of the highest notes are two pixels narrower; the program has
// always shown them that way and lays its slots out to match.
constexpr int NarrowWidth = 248;
constexpr int FirstNarrowNote = 90;

constexpr int BottomLine = 156;
constexpr int HalfSpace = 8;
constexpr int LineGap = 2 * HalfSpace;
constexpr int StemX = 156;
constexpr int StemUpLength = 44;
constexpr int StemDownLength = 48;
constexpr int LedgerHalfWidth = 20;

const QColor Ink(0, 0, 0);
const QColor FrameGrey(80, 80, 80);

// Bigger than any picture so that the outlines keep their detail when scaled.
constexpr qreal OutlineSize = 400;

enum class Spelling { Sharps, Flats };

QString glyph(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QPainterPath musicOutline(char32_t codePoint)
{
    QPainterPath path;
    path.addText(0, 0, musicFont(OutlineSize), glyph(codePoint));
    return path;
}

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

Spelling spellingOf(int style)
{
    return style % 2 == 1 ? Spelling::Sharps : Spelling::Flats;
}

int pictureWidth(int note)
{
    return note >= FirstNarrowNote ? NarrowWidth : Side;
}

QImage narrowed(const QImage& image, int note)
{
    const int width = pictureWidth(note);
    return width == image.width() ? image : image.copy(0, 0, width, image.height());
}

QImage greyCanvas()
{
    QImage image(Side, Side, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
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

QImage staffPicture(int picture)
{
    const int style = styleOfPicture(picture);
    const int note = noteOfPicture(picture);
    const bool treble = isTreblePicture(picture);
    const Spelling spelling = spellingOf(style);

    QImage image = greyCanvas();
    QPainter p(&image);
    p.setPen(Qt::NoPen);

    for (int i = 0; i < 5; ++i)
        p.fillRect(0, BottomLine - i * LineGap, Side, 1, Ink);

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

// ------------------------------------------------------ numbered notation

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
    path.addText(0, 0, digitFont(OutlineSize, true), QString::number(digit));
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

QImage namePicture(int note)
{
    static constexpr std::array<int, 12> sharpDegrees{1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6, 7};
    static constexpr std::array<int, 12> flatDegrees{1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 7};

    QImage image = greyCanvas();
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    p.setRenderHint(QPainter::Antialiasing);

    const int pc = note % 12;
    if (isNatural(note)) {
        numberedName(p, note, sharpDegrees[pc], 0, (Side - DigitSlot) / 2.0);
    } else {
        numberedName(p, note, sharpDegrees[pc], 0x266F, 28);
        numberedName(p, note, flatDegrees[pc], 0x266D, 153);
    }

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(FrameGrey, 1));
    p.drawRect(0, 0, Side - 1, Side - 1);
    p.end();
    return narrowed(image, note);
}

// ------------------------------------------------------------------ cards

QImage helpCard()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient paper(0, 0, 0, Side);
    paper.setColorAt(0.0, QColor(253, 250, 242));
    paper.setColorAt(1.0, QColor(244, 238, 224));
    p.fillRect(image.rect(), paper);

    // Title band.
    QPainterPath band;
    band.addRoundedRect(QRectF(8, 8, Side - 16, 40), 8, 8);
    QLinearGradient bandFill(0, 8, 0, 48);
    bandFill.setColorAt(0.0, QColor(86, 150, 204));
    bandFill.setColorAt(1.0, QColor(52, 112, 172));
    p.fillPath(band, bandFill);

    // A question mark in a ring before the title.
    const QPointF mark(34, 28);
    p.setPen(QPen(QColor(255, 255, 255), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(mark, 11, 11);
    p.setFont(digitFont(16, true));
    p.drawText(QRectF(mark.x() - 11, mark.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
    p.setFont(cjkFont(22, true));
    p.drawText(QRectF(52, 8, 120, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("帮助"));

    // Lines are broken by hand at the phrase boundaries.
    const QStringList steps{
        QStringLiteral("先选择音符种类和显示速度，\n再按“开始”。"),
        QStringLiteral("程序将随机显示 100 个音符。"),
        QStringLiteral("看到音符后，请在卷式 MIDI\n键盘上按下对应的琴键，\n或用鼠标点击屏幕上的琴键。"),
        QStringLiteral("每答对一个，得 1 分。"),
    };
    const QFont body = cjkFont(13);
    const QColor bullet(52, 112, 172);
    const qreal textLeft = 38, textRight = Side - 14;
    qreal y = 62;
    for (int i = 0; i < steps.size(); ++i) {
        p.setFont(body);
        const QRectF room(textLeft, y, textRight - textLeft, 200);
        const QRectF used = p.boundingRect(room, Qt::TextWordWrap, steps.at(i));
        p.setPen(QColor(58, 52, 44));
        p.drawText(room, Qt::TextWordWrap, steps.at(i));

        const QPointF dot(24, y + 9);
        p.setPen(Qt::NoPen);
        p.setBrush(bullet);
        p.drawEllipse(dot, 8, 8);
        p.setPen(Qt::white);
        p.setFont(digitFont(11, true));
        p.drawText(QRectF(dot.x() - 8, dot.y() - 8, 16, 16), Qt::AlignCenter, QString::number(i + 1));
        y += used.height() + 9;
    }

    // A thin rule and a short wish close the card.
    p.setPen(QPen(QColor(200, 186, 160), 1));
    p.drawLine(QPointF(20, Side - 32.5), QPointF(Side - 20, Side - 32.5));
    p.setPen(QColor(150, 120, 80));
    p.setFont(cjkFont(12));
    p.drawText(QRectF(0, Side - 30, Side, 22), Qt::AlignCenter, QStringLiteral("祝你练习愉快！"));
    p.end();
    return image;
}

// A point on the flat part of the mat: u runs along the keys from the roll to
// the far end, v from the front edge to the back edge.
struct Mat {
    QPointF frontLeft, frontRight, backLeft, backRight;
    QPointF at(qreal u, qreal v) const
    {
        const QPointF front = frontLeft + (frontRight - frontLeft) * u;
        const QPointF back = backLeft + (backRight - backLeft) * u;
        return front + (back - front) * v;
    }
    QPolygonF quad(qreal u0, qreal u1, qreal v0, qreal v1) const
    {
        return QPolygonF({at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)});
    }
};

QImage rolledKeyboard()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QRadialGradient sky(QPointF(125, 90), 210);
    sky.setColorAt(0.0, QColor(250, 252, 255));
    sky.setColorAt(1.0, QColor(214, 230, 242));
    p.fillRect(image.rect(), sky);

    // A few notes drift up out of the roll.
    QPainterPath beamed;
    beamed.addText(24, 82, musicFont(46), glyph(0x266B));
    p.fillPath(beamed, QColor(140, 196, 226));
    QPainterPath single;
    single.addText(84, 50, musicFont(32), glyph(0x266A));
    p.fillPath(single, QColor(242, 170, 196));

    const QColor silicone(120, 196, 184);
    const QColor siliconeDark(78, 150, 140);
    const QColor siliconeDeep(46, 104, 98);
    const Mat mat{QPointF(60, 186), QPointF(236, 186), QPointF(92, 118), QPointF(214, 118)};
    const qreal thickness = 5;

    // Shadow on the table.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(40, 70, 90, 10));
        QPolygonF shadow = mat.quad(0, 1, 0, 1);
        shadow.translate(3 + i * 0.6, 6 + i);
        p.drawPolygon(shadow);
    }

    // The flat part: its front and right edges, then the top face.
    QPolygonF front({mat.frontLeft, mat.frontRight, mat.frontRight + QPointF(0, thickness),
                     mat.frontLeft + QPointF(0, thickness)});
    p.setBrush(siliconeDark);
    p.drawPolygon(front);
    QPolygonF side({mat.frontRight, mat.backRight, mat.backRight + QPointF(0, thickness),
                    mat.frontRight + QPointF(0, thickness)});
    p.setBrush(siliconeDeep);
    p.drawPolygon(side);
    QLinearGradient top(0, 118, 0, 186);
    top.setColorAt(0.0, silicone.lighter(108));
    top.setColorAt(1.0, silicone);
    p.setBrush(top);
    p.drawPolygon(mat.quad(0, 1, 0, 1));

    // Keys: two octaves and a C, soft raised pads.
    const int whiteKeys = 15;
    const qreal u0 = 0.1, u1 = 0.97, vFront = 0.06, vBack = 0.7, vBlack = 0.32;
    const qreal keyStep = (u1 - u0) / whiteKeys;
    for (int k = 0; k < whiteKeys; ++k) {
        const qreal a = u0 + k * keyStep + 0.003, b = u0 + (k + 1) * keyStep - 0.003;
        p.setBrush(QColor(214, 222, 218));
        p.drawPolygon(mat.quad(a, b, vFront, vBack).translated(0, 1));
        QLinearGradient ivory(mat.at(a, vBack), mat.at(a, vFront));
        ivory.setColorAt(0.0, QColor(246, 246, 240));
        ivory.setColorAt(1.0, QColor(255, 254, 250));
        p.setBrush(ivory);
        p.drawPolygon(mat.quad(a, b, vFront, vBack));
    }
    static constexpr std::array<bool, 7> blackAfter{true, true, false, true, true, true, false};
    for (int k = 0; k < whiteKeys - 1; ++k) {
        if (!blackAfter[k % 7])
            continue;
        const qreal middle = u0 + (k + 1) * keyStep;
        const qreal half = keyStep * 0.3;
        p.setBrush(QColor(52, 62, 76));
        p.drawPolygon(mat.quad(middle - half, middle + half, vBlack, vBack + 0.01));
        p.setBrush(QColor(92, 104, 120));
        p.drawPolygon(mat.quad(middle - half * 0.6, middle + half * 0.6, vBlack + 0.03, vBack - 0.02));
    }

    // The control strip behind the keys: a few round buttons and a light.
    const std::array<QColor, 3> buttons{QColor(246, 190, 128), QColor(240, 150, 180), QColor(150, 190, 245)};
    for (int i = 0; i < 3; ++i) {
        const QPointF c = mat.at(0.2 + i * 0.08, 0.86);
        p.setBrush(siliconeDark);
        p.drawEllipse(c + QPointF(0, 1), 5, 3.2);
        p.setBrush(buttons[i]);
        p.drawEllipse(c, 5, 3.2);
    }
    p.setBrush(QColor(255, 120, 90));
    p.drawEllipse(mat.at(0.9, 0.86), 2.2, 1.6);
    QPainterPath grille;
    for (int i = 0; i < 5; ++i) {
        const QPointF a = mat.at(0.52 + i * 0.05, 0.8), b = mat.at(0.52 + i * 0.05, 0.92);
        grille.moveTo(a);
        grille.lineTo(b);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(siliconeDark, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(grille);

    // The cable leaves the back edge and curls away to its plug.
    const QPointF socket = mat.at(0.97, 0.95);
    QPainterPath cable(socket);
    cable.cubicTo(socket + QPointF(8, -26), QPointF(158, 70), QPointF(196, 56));
    cable.cubicTo(QPointF(212, 50), QPointF(220, 42), QPointF(224, 34));
    p.setPen(QPen(QColor(90, 100, 112), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.save();
    p.translate(224, 34);
    p.rotate(-62);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 120, 132));
    p.drawRoundedRect(QRectF(0, -5, 14, 10), 2, 2);
    p.setBrush(QColor(200, 206, 212));
    p.drawRect(QRectF(13, -3.5, 8, 7));
    p.restore();

    // The roll: a cylinder lying along the keys, its front end showing the
    // spiral of the rolled mat.
    const QPointF frontCentre(60, 156);
    const qreal frontRadius = 30;
    const QPointF backCentre(92, 96);
    const qreal backRadius = 22;
    QPainterPath body;
    for (int i = 0; i <= 24; ++i) {
        const qreal t = i / 24.0;
        const QPointF c = frontCentre + (backCentre - frontCentre) * t;
        const qreal r = frontRadius + (backRadius - frontRadius) * t;
        body.addEllipse(c, r, r);
    }
    body.setFillRule(Qt::WindingFill);
    const QPointF axis = backCentre - frontCentre;
    const QPointF across = QPointF(-axis.y(), axis.x()) / std::hypot(axis.x(), axis.y());
    QLinearGradient shade(frontCentre - across * frontRadius, frontCentre + across * frontRadius);
    shade.setColorAt(0.0, siliconeDark);
    shade.setColorAt(0.35, silicone.lighter(118));
    shade.setColorAt(0.55, silicone);
    shade.setColorAt(1.0, siliconeDeep);
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(body);

    p.setBrush(siliconeDeep);
    p.drawEllipse(frontCentre, frontRadius, frontRadius);
    QPainterPath spiral;
    const qreal turns = 2.6, inner = 5;
    const int samples = 240;
    for (int i = 0; i <= samples; ++i) {
        const qreal t = qreal(i) / samples;
        const qreal angle = M_PI / 2 + t * turns * 2 * M_PI;
        const qreal r = frontRadius - 2.5 - (frontRadius - 2.5 - inner) * t;
        const QPointF point = frontCentre + QPointF(std::cos(angle), std::sin(angle)) * r;
        if (i == 0)
            spiral.moveTo(point);
        else
            spiral.lineTo(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(silicone, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(spiral);
    p.setPen(QPen(silicone.lighter(125), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(spiral.translated(-0.8, -1.2));
    // The mat leaves the roll along the table.
    p.setPen(Qt::NoPen);
    p.setBrush(siliconeDark);
    p.drawRect(QRectF(frontCentre.x(), mat.frontLeft.y(), 8, thickness));
    p.end();
    return image;
}

} // namespace

bool drawNotePictures(const QString& dir)
{
    const QDir out(dir);
    bool ok = true;
    for (int style = 1; style <= NamePictureStyle; ++style) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            const int picture = pictureNumber(style, note);
            const QImage image = style == NamePictureStyle ? namePicture(note) : staffPicture(picture);
            ok = saveJpeg(image, out.filePath(QStringLiteral("YINFU%1.jpg").arg(picture))) && ok;
        }
    }
    ok = saveJpeg(helpCard(), out.filePath(QStringLiteral("START.jpg"))) && ok;
    ok = saveJpeg(rolledKeyboard(), out.filePath(QStringLiteral("STOP.jpg"))) && ok;
    return ok;
}

} // namespace notara::tools
