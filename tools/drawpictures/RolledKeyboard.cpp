// The card in the staff slot while no round runs: a roll-up silicone keyboard.
#include "NotePictures.h"

#include "Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace notara::tools {

namespace {

// A point on the flat part of the mat: u runs along the keys from the roll to
// the far end, v from the front edge to the back edge.
struct Mat {
    QPointF frontLeft, frontRight, backLeft, backRight;
    // Finds the point at u on the front edge and on the back edge, then goes v of the way from the
    // first to the second. On the mat drawn below, at(0.5, 0.5) lies halfway between (148, 186)
    // and (153, 118), at (150.5, 152).
    QPointF at(qreal u, qreal v) const
    {
        const QPointF front = frontLeft + (frontRight - frontLeft) * u;
        const QPointF back = backLeft + (backRight - backLeft) * u;
        return front + (back - front) * v;
    }
    // The corners follow the outline in turn; in another order the polygon could cross itself.
    QPolygonF quad(qreal u0, qreal u1, qreal v0, qreal v1) const
    {
        return QPolygonF({at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)});
    }
};

} // namespace

// Paints from back to front, so the order of the blocks is the depth order: the roll comes after
// the mat and hides its left end. Only the canvas is given the scale; the coordinates here are the
// same at every scale.
QImage rolledKeyboard(int scale)
{
    QImage image = canvas(PictureSide, PictureSide, QImage::Format_RGB32, scale);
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
    // These corners are repeated as plain numbers further down: the top face's gradient runs from
    // y 118 to 186, and the roll stands on the left edge. Move them together.
    const Mat mat{QPointF(60, 186), QPointF(236, 186), QPointF(92, 118), QPointF(214, 118)};
    const qreal thickness = 5;

    // Shadow on the table.
    p.setPen(Qt::NoPen);
    // Six faint layers, each a little further down and right, add up to about 21 percent where all
    // overlap and thin out at the rim.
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
    // Fifteen keys share 0.87 of the length, 0.058 each. Taking 0.003 off both sides leaves a gap,
    // so the first key runs from 0.103 to 0.155.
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
    // Indexed by the white key within its octave, counted from C: no black key follows E or B. The
    // loop below stops one white key early, so the closing C gets none either.
    static constexpr std::array<bool, 7> blackAfter{true, true, false, true, true, true, false};
    for (int k = 0; k < whiteKeys - 1; ++k) {
        if (!blackAfter[k % 7])
            continue;
        // The black key is centred on the boundary between two white ones, the first at 0.158, and
        // lies over both. That is why all white keys are painted before it.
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
    // The brush is still off from the grille; with one set, the open curve would be filled as a
    // shape.
    cable.cubicTo(socket + QPointF(8, -26), QPointF(158, 70), QPointF(196, 56));
    cable.cubicTo(QPointF(212, 50), QPointF(220, 42), QPointF(224, 34));
    p.setPen(QPen(QColor(90, 100, 112), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.save();
    p.translate(224, 34);
    // Turns the plug up and to the right, close to the direction in which the cable arrives, 4
    // across for 8 up.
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
    // The 25 circles overlap heavily; the default odd-even rule would leave holes wherever an even
    // number of them cover a point.
    body.setFillRule(Qt::WindingFill);
    const QPointF axis = backCentre - frontCentre;
    // A unit vector at right angles to the roll's axis, so that the shading changes round the
    // cylinder and stays even along it.
    const QPointF across = QPointF(-axis.y(), axis.x()) / std::hypot(axis.x(), axis.y());
    QLinearGradient shade(frontCentre - across * frontRadius, frontCentre + across * frontRadius);
    shade.setColorAt(0.0, siliconeDark);
    shade.setColorAt(0.35, silicone.lighter(118));
    shade.setColorAt(0.55, silicone);
    shade.setColorAt(1.0, siliconeDeep);
    // The restore after the plug brought back the cable's thick pen, which would outline the
    // circles.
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
        // The radius shrinks evenly from 27.5 to 5 over 2.6 turns, about 8.7 a turn, so the 4.2
        // wide stroke leaves dark gaps between the windings. The angle starts at the bottom, where
        // the roll meets the table.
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
    // The shift is small enough for the thin highlight to stay within the wider band beneath it.
    p.drawPath(spiral.translated(-0.8, -1.2));
    // The mat leaves the roll along the table.
    p.setPen(Qt::NoPen);
    p.setBrush(siliconeDark);
    p.drawRect(QRectF(frontCentre.x(), mat.frontLeft.y(), 8, thickness));
    p.end();
    return image;
}

} // namespace notara::tools
