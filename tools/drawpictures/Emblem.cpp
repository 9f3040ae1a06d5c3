// The application's icon and logo.
#include "UiPictures.h"

#include "Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

namespace notara::tools {

// An eighth note standing over a few piano keys on a dark blue tile. The
// small icon keeps to the shapes; the logo adds gloss and shading.
QImage emblem(int size, bool rich, int scale)
{
    QImage image = transparentImage(size, size, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a grid of 32 units, so at size 64 one unit is 2 pixels.
    const qreal u = size / 32.0;

    // The rich tile leaves room for its shadow, more below than above: at size 64 the margin is 5,
    // the tile is 54 high and starts at 4, which leaves 6 under it.
    const qreal margin = rich ? 2.5 * u : 0.5;
    const QRectF tile(margin, margin * 0.8, size - 2 * margin, size - 2 * margin);
    const qreal radius = 6 * u;
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, radius, radius);
    if (rich)
        softShadow(p, tilePath, QPointF(0, 1.2 * u), 1.2 * u, QColor(0, 0, 0, 90));

    QLinearGradient sky(tile.topLeft(), tile.bottomLeft());
    sky.setColorAt(0.0, QColor(52, 92, 160));
    sky.setColorAt(1.0, QColor(18, 38, 82));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawPath(tilePath);

    p.save();
    // The keys run one corner radius past the tile's bottom; the clip cuts them to the tile's
    // rounded corners, and the restore() after the black keys lifts it again.
    p.setClipPath(tilePath);
    // Five white keys C to G across the lower part of the tile.
    const qreal keyTop = tile.top() + tile.height() * 0.6;
    const int keys = 5;
    const qreal kw = tile.width() / keys;
    for (int i = 0; i < keys; ++i) {
        const QRectF key(tile.left() + i * kw + 0.5 * u, keyTop, kw - 1.0 * u, tile.bottom() - keyTop + radius);
        if (rich) {
            QLinearGradient face(key.topLeft(), key.topRight());
            face.setColorAt(0.0, QColor(255, 255, 255));
            face.setColorAt(0.75, QColor(246, 246, 246));
            face.setColorAt(1.0, QColor(206, 208, 214));
            p.setBrush(face);
        } else {
            p.setBrush(QColor(250, 250, 250));
        }
        p.drawRoundedRect(key, 1.0 * u, 1.0 * u);
    }
    // Painted between the white and the black keys, so the shade darkens only the white ones.
    if (rich) {
        QLinearGradient shade(0, keyTop, 0, keyTop + 3 * u);
        shade.setColorAt(0.0, QColor(0, 0, 0, 90));
        shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(tile.left(), keyTop, tile.width(), 3 * u), shade);
    }
    const qreal bw = kw * 0.58, bh = (tile.bottom() - keyTop) * 0.58;
    // Each number is how many white keys lie to the left of the black one: C sharp after 1, D
    // sharp after 2, F sharp after 4. None follows 3, since E and F have no black key between
    // them.
    for (const int after : {1, 2, 4}) {
        const QRectF key(tile.left() + after * kw - bw / 2, keyTop - 0.5 * u, bw, bh);
        QLinearGradient face(key.topLeft(), key.bottomRight());
        face.setColorAt(0.0, QColor(70, 70, 76));
        face.setColorAt(1.0, QColor(8, 8, 10));
        p.setBrush(rich ? QBrush(face) : QBrush(QColor(20, 20, 24)));
        p.drawRoundedRect(key, 0.8 * u, 0.8 * u);
    }
    p.restore();

    // The eighth note: tilted oval head, stem and a flag.
    QPainterPath note;
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 4.6 * u, 3.3 * u);
    QTransform tilt;
    // Qt applies the later call first, so the head turns about its own centre at the origin and
    // then moves into place. The negative angle raises its right side, where the stem joins.
    tilt.translate(tile.left() + 12.2 * u, tile.top() + 13.6 * u);
    tilt.rotate(-22);
    note.addPath(tilt.map(head));
    const qreal stemX = tile.left() + 15.6 * u;
    const qreal stemTop = tile.top() + 3.2 * u;
    note.addRect(QRectF(stemX, stemTop, 1.7 * u, 10.6 * u));
    QPainterPath flag;
    // Starts inside the stem, which is 1.7 units wide, so the two shapes overlap without a gap.
    flag.moveTo(stemX + 1.2 * u, stemTop);
    flag.cubicTo(stemX + 2.0 * u, stemTop + 3.8 * u, stemX + 7.6 * u, stemTop + 4.6 * u, stemX + 6.0 * u, stemTop + 10.2 * u);
    flag.cubicTo(stemX + 5.9 * u, stemTop + 7.0 * u, stemX + 3.6 * u, stemTop + 5.6 * u, stemX + 1.2 * u, stemTop + 5.0 * u);
    flag.closeSubpath();
    note.addPath(flag);
    // Head, stem and flag overlap, and the default odd-even rule would leave holes there. The rule
    // has to be set before simplified(), which merges the parts into one outline so that the rich
    // pen draws no seams inside the note.
    note.setFillRule(Qt::WindingFill);
    note = note.simplified();

    if (rich) {
        softShadow(p, note, QPointF(0.6 * u, 0.8 * u), 0.7 * u, QColor(0, 0, 20, 140));
        QLinearGradient gold(0, tile.top() + 2 * u, 0, tile.top() + 18 * u);
        gold.setColorAt(0.0, QColor(255, 236, 170));
        gold.setColorAt(0.6, QColor(246, 196, 74));
        gold.setColorAt(1.0, QColor(214, 150, 36));
        p.setBrush(gold);
        p.setPen(QPen(QColor(120, 78, 10, 160), 0.6));
    } else {
        p.setBrush(QColor(255, 212, 96));
        p.setPen(Qt::NoPen);
    }
    p.drawPath(note);

    if (rich) {
        // Gloss across the upper half of the tile.
        QPainterPath gloss;
        // The gloss keeps the top 45% of the tile's height, and the sheen reaches zero alpha at
        // that same height, so no lower edge shows. Being drawn after the note, it lies over the
        // note's upper part too.
        gloss.addRoundedRect(tile.adjusted(1, 1, -1, -tile.height() * 0.55), radius - 1, radius - 1);
        QLinearGradient sheen(0, tile.top(), 0, tile.top() + tile.height() * 0.45);
        sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sheen);
        p.drawPath(gloss);
        // Without clearing the brush, drawing the outline would fill the whole tile with the sheen
        // again.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(10, 22, 50, 200), 1.0));
        p.drawPath(tilePath);
    }
    return image;
}

} // namespace notara::tools
