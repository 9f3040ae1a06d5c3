// The picture behind the whole window: paper with an engraved grand staff
// that fades out before the scores, darkening towards the keyboard's
// fallboard.
#include "UiPictures.h"

#include "Canvas.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

namespace notara::tools {

namespace {

// Staff lines cut into the paper: a faint dark groove with a light edge below.
void engrave(QPainter& p, const QPainterPath& path, qreal alpha)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(150 * alpha)));
    p.drawPath(path.translated(0, 1));
    p.setBrush(QColor(86, 66, 48, int(62 * alpha)));
    p.drawPath(path);
}

} // namespace

QImage windowBackground(int scale)
{
    const int w = 1156, h = 340;
    QImage image = canvas(w, h, QImage::Format_RGB32, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Warm ivory on the left cooling to a quiet grey-blue where the scores stand.
    QLinearGradient base(0, 0, w, 0);
    base.setColorAt(0.0, QColor(243, 233, 214));
    base.setColorAt(0.45, QColor(238, 233, 225));
    base.setColorAt(1.0, QColor(214, 225, 238));
    p.fillRect(image.rect(), base);

    QLinearGradient light(0, 0, 0, h);
    light.setColorAt(0.0, QColor(255, 255, 255, 70));
    light.setColorAt(0.45, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), light);

    QRadialGradient glow(QPointF(557, 120), 520);
    glow.setColorAt(0.0, QColor(255, 255, 255, 60));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // A grand staff runs behind the picture slots and fades out before the
    // score numbers so that nothing competes with them.
    QImage staff = transparentImage(w, h, scale);
    {
        QPainter s(&staff);
        s.setRenderHint(QPainter::Antialiasing);
        const qreal gap = 11;
        const qreal left = 24, right = w;
        for (const qreal top : {58.0, 160.0}) {
            QPainterPath lines;
            for (int i = 0; i < 5; ++i)
                lines.addRect(QRectF(left, top + i * gap, right - left, 1.2));
            engrave(s, lines, 1.0);
        }
        QPainterPath bar;
        bar.addRect(QRectF(left, 58, 1.6, 160 + 4 * gap - 58 + 1.2));
        engrave(s, bar, 1.0);
        // Brace joining the two staves.
        QPainterPath brace;
        const qreal bt = 56, bb = 160 + 4 * gap + 3, bm = (bt + bb) / 2, bx = left - 4;
        brace.moveTo(bx, bt);
        brace.cubicTo(bx - 9, bt + 18, bx + 2, bm - 20, bx - 8, bm);
        brace.cubicTo(bx + 2, bm + 20, bx - 9, bb - 18, bx, bb);
        brace.cubicTo(bx - 3, bb - 20, bx + 7, bm + 16, bx - 5, bm);
        brace.cubicTo(bx + 7, bm - 16, bx - 3, bt + 20, bx, bt);
        engrave(s, brace, 1.0);

        // Clefs are placed by their outlines, not by the font's baseline.
        auto clef = [&](char32_t code, qreal top, qreal height, qreal x) {
            QPainterPath path;
            path.addText(0, 0, musicFont(100), glyph(code));
            const QRectF box = path.boundingRect();
            QTransform t;
            t.translate(x, top);
            t.scale(height / box.height(), height / box.height());
            t.translate(-box.left(), -box.top());
            return t.map(path);
        };
        QPainterPath clefs = clef(0x1D11E, 58 - 1.5 * gap, 7.2 * gap, left + 8);
        clefs.addPath(clef(0x1D122, 160 - 0.05 * gap, 3.3 * gap, left + 10));
        engrave(s, clefs, 1.1);

        // A short rising line of notes on the open paper left of the pictures.
        auto note = [&](qreal x, qreal staffTop, qreal step) {
            // step counts half spaces up from the bottom line
            const qreal y = staffTop + 4 * gap - step * gap / 2;
            QPainterPath head;
            head.addEllipse(QPointF(0, 0), 0.68 * gap, 0.46 * gap);
            QTransform t;
            t.translate(x, y);
            t.rotate(-20);
            QPainterPath path = t.map(head);
            const bool up = step < 4;
            const qreal sx = up ? x + 0.6 * gap - 1.1 : x - 0.6 * gap;
            path.addRect(up ? QRectF(sx, y - 3.4 * gap, 1.1, 3.4 * gap - 0.1 * gap)
                            : QRectF(sx, y + 0.1 * gap, 1.1, 3.4 * gap));
            path.setFillRule(Qt::WindingFill);
            return path.simplified();
        };
        QPainterPath notes;
        const int rising[] = {0, 2, 4, 5, 7};
        for (int i = 0; i < 5; ++i)
            notes.addPath(note(118 + i * 36, 58, rising[i]));
        engrave(s, notes, 1.0);

        s.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient fade(0, 0, w, 0);
        fade.setColorAt(0.0, QColor(0, 0, 0, 255));
        fade.setColorAt(760.0 / w, QColor(0, 0, 0, 200));
        fade.setColorAt(940.0 / w, QColor(0, 0, 0, 0));
        fade.setColorAt(1.0, QColor(0, 0, 0, 0));
        s.fillRect(staff.rect(), fade);
    }
    p.drawImage(0, 0, staff);

    // The wall darkens a little towards the keyboard, still light enough for
    // the red status line, then the edge of the fallboard over the keys.
    QLinearGradient dusk(0, 262, 0, 326);
    dusk.setColorAt(0.0, QColor(90, 70, 50, 0));
    dusk.setColorAt(1.0, QColor(90, 70, 50, 48));
    p.fillRect(QRectF(0, 262, w, 64), dusk);

    QLinearGradient wood(0, 324, 0, h);
    wood.setColorAt(0.0, QColor(86, 54, 38));
    wood.setColorAt(0.5, QColor(58, 34, 24));
    wood.setColorAt(1.0, QColor(34, 20, 14));
    p.fillRect(QRectF(0, 324, w, h - 324), wood);
    p.fillRect(QRectF(0, 324, w, 1), QColor(150, 112, 86));
    p.fillRect(QRectF(0, 323, w, 1), QColor(70, 52, 40, 90));
    p.fillRect(QRectF(0, 328, w, 2), QColor(122, 22, 32));
    return image;
}

} // namespace notara::tools
