// The word buttons and the right and wrong marks, each in its three looks.
#include "UiPictures.h"

#include "Canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

namespace notara::tools {

// Paints word buttons and stroke-shaped marks onto transparent images, layer by layer from the
// shadow up, with the button state choosing colours, shadow and a small shift when pressed. A
// caller picks a font that fits the button and passes it on with the text; a mark takes its centre
// line from one of the path functions at the end. Coordinates stay in unscaled units, and the
// scale goes only to the creation of the image.
QFont buttonFont(QFont (*family)(qreal, bool), const QString& text)
{
    // The largest size, up to 14 pixels, that leaves a margin of 10 on either
    // side: four Chinese characters take 14, six take 13.
    QFont font = family(14, true);
    // Each pass measures the font chosen last and, if it is too wide, takes the next smaller size.
    // Size 9 is the end: it is returned even if the text still exceeds the width.
    for (int size = 13; size >= 9 && QFontMetricsF(font).horizontalAdvance(text) > ButtonWidth - 20; --size)
        font = family(size, true);
    return font;
}

QImage wordButton(const QString& text, const QFont& font, QColor ink, ButtonState state, int scale)
{
    const int w = ButtonWidth, h = ButtonHeight;
    QImage image = transparentImage(w, h, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The half-pixel offset centres the one-pixel border on a pixel row, which keeps it sharp. The
    // height of h - 2 leaves the bottom row free for the shadow, drawn one pixel lower.
    const QRectF frame(0.5, 0.5, w - 1, h - 2);
    const qreal radius = 5;
    QPainterPath outline;
    outline.addRoundedRect(frame, radius, radius);

    if (state != ButtonState::Down) {
        // A hairline of shadow under the button lifts it off the window.
        p.setPen(QPen(QColor(0, 0, 0, 36), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame.translated(0, 1), radius, radius);
    }

    QLinearGradient fill(0, 0, 0, h);
    QColor border;
    switch (state) {
    case ButtonState::Normal:
        fill.setColorAt(0.0, QColor(255, 255, 255));
        fill.setColorAt(0.5, QColor(243, 245, 248));
        fill.setColorAt(1.0, QColor(222, 227, 234));
        border = QColor(128, 140, 156);
        break;
    case ButtonState::Over:
        fill.setColorAt(0.0, QColor(255, 255, 255));
        fill.setColorAt(0.5, QColor(250, 252, 255));
        fill.setColorAt(1.0, QColor(233, 240, 250));
        border = QColor(104, 138, 186);
        break;
    // The gradient runs from dark to light, the reverse of the other two states, so the face looks
    // hollow.
    case ButtonState::Down:
        fill.setColorAt(0.0, QColor(205, 212, 222));
        fill.setColorAt(0.4, QColor(220, 226, 234));
        fill.setColorAt(1.0, QColor(232, 236, 241));
        border = QColor(96, 108, 124);
        break;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawPath(outline);

    // Keeps the shading below inside the rounded corners. It is lifted again before the text is
    // drawn.
    p.setClipPath(outline);
    if (state == ButtonState::Down) {
        // Pressed in: the top edge falls into shadow.
        QLinearGradient inner(0, 0, 0, 5);
        inner.setColorAt(0.0, QColor(0, 0, 0, 48));
        inner.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 1, w, 5), inner);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 220), 1));
        // Lies in the row just under the border and spans only the straight part between the
        // corners.
        p.drawLine(QPointF(radius, 1.5), QPointF(w - radius, 1.5));
    }
    p.setClipping(false);

    p.setFont(font);
    QRectF textBox = frame;
    if (state == ButtonState::Down)
        textBox.translate(1, 1);
    // A pale copy one pixel lower goes first, so the ink covers all but its lower edge and the
    // letters look engraved.
    p.setPen(QColor(255, 255, 255, state == ButtonState::Down ? 90 : 170));
    drawSharpText(p, textBox.translated(0, 1), Qt::AlignCenter, text);
    p.setPen(state == ButtonState::Over ? ink.lighter(125) : ink);
    drawSharpText(p, textBox, Qt::AlignCenter, text);
    return image;
}

// A glossy stroke figure: dark rim, gradient body, a thin highlight on top.
QImage markIcon(const QPainterPath& centre, QColor light, QColor dark, QColor rim, ButtonState state, int scale)
{
    QImage image = transparentImage(32, 32, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The colours are passed by value, so these changes stay within this call. The rim keeps its
    // colour under the pointer and darkens only when pressed.
    if (state == ButtonState::Over) {
        light = light.lighter(112);
        dark = dark.lighter(112);
    } else if (state == ButtonState::Down) {
        light = light.darker(118);
        dark = dark.darker(118);
        rim = rim.darker(110);
    }
    const QPointF shift = state == ButtonState::Down ? QPointF(0.5, 1) : QPointF(0, 0);
    const QPainterPath path = centre.translated(shift);

    QPainterPathStroker outer;
    // Against the body's 4.4 this leaves a rim of 1.1 on each side, (6.6 - 4.4) / 2.
    outer.setWidth(6.6);
    outer.setCapStyle(Qt::RoundCap);
    outer.setJoinStyle(Qt::RoundJoin);
    // Simplifying merges overlapping strokes, such as the two arms of the cross, into a single
    // area.
    const QPainterPath rimShape = outer.createStroke(path).simplified();
    QPainterPathStroker inner;
    inner.setWidth(4.4);
    inner.setCapStyle(Qt::RoundCap);
    inner.setJoinStyle(Qt::RoundJoin);
    const QPainterPath body = inner.createStroke(path).simplified();

    if (state != ButtonState::Down)
        softShadow(p, rimShape, QPointF(0.6, 1.2), 0.8, QColor(0, 0, 0, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawPath(rimShape);
    // Fixed to the image, not to the figure: the check's body reaches from about 5.3 to 25.2 and
    // the cross's from 5.8 to 26.2, so both show nearly the full range.
    QLinearGradient g(0, 4, 0, 28);
    g.setColorAt(0.0, light);
    g.setColorAt(1.0, dark);
    p.setBrush(g);
    p.drawPath(body);

    QPainterPathStroker gloss;
    gloss.setWidth(1.2);
    gloss.setCapStyle(Qt::RoundCap);
    p.setBrush(QColor(255, 255, 255, state == ButtonState::Down ? 70 : 120));
    // The highlight is moved up and to the left, and the intersection keeps it from spilling onto
    // the rim.
    p.drawPath(gloss.createStroke(path.translated(-0.5, -0.9)).intersected(body));
    return image;
}

QPainterPath checkPath()
{
    QPainterPath path;
    path.moveTo(6.5, 16.5);
    path.lineTo(12.5, 23);
    path.lineTo(25.5, 7.5);
    return path;
}

QPainterPath crossPath()
{
    QPainterPath path;
    path.moveTo(8, 8);
    path.lineTo(24, 24);
    // A second moveTo starts a separate stroke; a lineTo here would add a line down the right
    // side.
    path.moveTo(24, 8);
    path.lineTo(8, 24);
    return path;
}

} // namespace notara::tools
