// The window background, the word buttons, the right/wrong marks and the
// application icon and logo.
#include "Canvas.h"

#include <QDir>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadialGradient>

namespace notara::tools {

namespace {

QImage blankImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QString glyph(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

// Draws a path a few times around an offset so that it lands as a soft shadow.
void softShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal spread, QColor color)
{
    p.save();
    p.setPen(Qt::NoPen);
    const int steps = 2;
    const int count = (2 * steps + 1) * (2 * steps + 1);
    color.setAlpha(qMax(1, color.alpha() * 3 / count));
    p.setBrush(color);
    for (int dy = -steps; dy <= steps; ++dy)
        for (int dx = -steps; dx <= steps; ++dx)
            p.drawPath(path.translated(offset + QPointF(dx, dy) * (spread / steps)));
    p.restore();
}

// ---------------------------------------------------------------- background

// Staff lines cut into the paper: a faint dark groove with a light edge below.
void engrave(QPainter& p, const QPainterPath& path, qreal alpha)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(150 * alpha)));
    p.drawPath(path.translated(0, 1));
    p.setBrush(QColor(86, 66, 48, int(62 * alpha)));
    p.drawPath(path);
}

QImage background()
{
    const int w = 1156, h = 340;
    QImage image(w, h, QImage::Format_RGB32);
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
    QImage staff = blankImage(w, h);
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

// ------------------------------------------------------------------- buttons

enum class ButtonState { Normal, Over, Down };

QImage wordButton(const QString& text, QColor ink, ButtonState state)
{
    const int w = 100, h = 35;
    QImage image = blankImage(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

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

    p.setClipPath(outline);
    if (state == ButtonState::Down) {
        // Pressed in: the top edge falls into shadow.
        QLinearGradient inner(0, 0, 0, 5);
        inner.setColorAt(0.0, QColor(0, 0, 0, 48));
        inner.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 1, w, 5), inner);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 220), 1));
        p.drawLine(QPointF(radius, 1.5), QPointF(w - radius, 1.5));
    }
    p.setClipping(false);

    // Six characters at the size of four would crowd the frame.
    QFont font = cjkFont(14, true);
    if (QFontMetricsF(font).horizontalAdvance(text) > 80)
        font = cjkFont(13, true);
    p.setFont(font);
    QRectF textBox = frame;
    if (state == ButtonState::Down)
        textBox.translate(1, 1);
    p.setPen(QColor(255, 255, 255, state == ButtonState::Down ? 90 : 170));
    p.drawText(textBox.translated(0, 1), Qt::AlignCenter, text);
    p.setPen(state == ButtonState::Over ? ink.lighter(125) : ink);
    p.drawText(textBox, Qt::AlignCenter, text);
    return image;
}

// -------------------------------------------------------------------- marks

// A glossy stroke figure: dark rim, gradient body, a thin highlight on top.
QImage markIcon(const QPainterPath& centre, QColor light, QColor dark, QColor rim, ButtonState state)
{
    QImage image = blankImage(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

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
    outer.setWidth(6.6);
    outer.setCapStyle(Qt::RoundCap);
    outer.setJoinStyle(Qt::RoundJoin);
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
    QLinearGradient g(0, 4, 0, 28);
    g.setColorAt(0.0, light);
    g.setColorAt(1.0, dark);
    p.setBrush(g);
    p.drawPath(body);

    QPainterPathStroker gloss;
    gloss.setWidth(1.2);
    gloss.setCapStyle(Qt::RoundCap);
    p.setBrush(QColor(255, 255, 255, state == ButtonState::Down ? 70 : 120));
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
    path.moveTo(24, 8);
    path.lineTo(8, 24);
    return path;
}

// ------------------------------------------------------------- icon and logo

// An eighth note standing over a few piano keys on a dark blue tile. The
// small icon keeps to the shapes; the logo adds gloss and shading.
QImage emblem(int size, bool rich)
{
    QImage image = blankImage(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 32.0;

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
    if (rich) {
        QLinearGradient shade(0, keyTop, 0, keyTop + 3 * u);
        shade.setColorAt(0.0, QColor(0, 0, 0, 90));
        shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(tile.left(), keyTop, tile.width(), 3 * u), shade);
    }
    const qreal bw = kw * 0.58, bh = (tile.bottom() - keyTop) * 0.58;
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
    tilt.translate(tile.left() + 12.2 * u, tile.top() + 13.6 * u);
    tilt.rotate(-22);
    note.addPath(tilt.map(head));
    const qreal stemX = tile.left() + 15.6 * u;
    const qreal stemTop = tile.top() + 3.2 * u;
    note.addRect(QRectF(stemX, stemTop, 1.7 * u, 10.6 * u));
    QPainterPath flag;
    flag.moveTo(stemX + 1.2 * u, stemTop);
    flag.cubicTo(stemX + 2.0 * u, stemTop + 3.8 * u, stemX + 7.6 * u, stemTop + 4.6 * u, stemX + 6.0 * u, stemTop + 10.2 * u);
    flag.cubicTo(stemX + 5.9 * u, stemTop + 7.0 * u, stemX + 3.6 * u, stemTop + 5.6 * u, stemX + 1.2 * u, stemTop + 5.0 * u);
    flag.closeSubpath();
    note.addPath(flag);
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
        gloss.addRoundedRect(tile.adjusted(1, 1, -1, -tile.height() * 0.55), radius - 1, radius - 1);
        QLinearGradient sheen(0, tile.top(), 0, tile.top() + tile.height() * 0.45);
        sheen.setColorAt(0.0, QColor(255, 255, 255, 70));
        sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sheen);
        p.drawPath(gloss);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(10, 22, 50, 200), 1.0));
        p.drawPath(tilePath);
    }
    return image;
}

} // namespace

bool drawUiPictures(const QString& dir)
{
    const QDir out(dir);
    bool ok = saveJpeg(background(), out.filePath(QStringLiteral("BACKGROUND.jpg")));

    struct Word {
        const char* name;
        QString text;
        QColor ink;
    };
    const Word words[] = {
        {"STARTSKIN", QStringLiteral("开始练习"), QColor(24, 92, 44)},
        {"STOPSKIN", QStringLiteral("停止练习"), QColor(150, 30, 30)},
        {"SHOWNICK", QStringLiteral("显示唱名窗口"), QColor(28, 56, 110)},
        {"HIDENICK", QStringLiteral("隐藏唱名窗口"), QColor(28, 56, 110)},
    };
    struct State {
        const char* suffix;
        ButtonState state;
    };
    const State states[] = {
        {"_NORMAL", ButtonState::Normal},
        {"_OVER", ButtonState::Over},
        {"_DOWN", ButtonState::Down},
    };
    for (const Word& word : words) {
        for (const State& s : states) {
            const QString file = QLatin1String(word.name) + QLatin1String(s.suffix) + QStringLiteral(".png");
            ok = savePng(wordButton(word.text, word.ink, s.state), out.filePath(file)) && ok;
        }
    }
    for (const State& s : states) {
        const QString suffix = QLatin1String(s.suffix) + QStringLiteral(".png");
        ok = savePng(markIcon(checkPath(), QColor(122, 222, 104), QColor(34, 150, 52), QColor(18, 92, 34), s.state),
                     out.filePath(QStringLiteral("RIGHT") + suffix)) && ok;
        ok = savePng(markIcon(crossPath(), QColor(246, 110, 100), QColor(196, 30, 30), QColor(116, 14, 14), s.state),
                     out.filePath(QStringLiteral("WRONG") + suffix)) && ok;
    }
    ok = savePng(emblem(32, false), out.filePath(QStringLiteral("APPICON.png"))) && ok;
    ok = savePng(emblem(64, true), out.filePath(QStringLiteral("LOGO.png"))) && ok;
    return ok;
}

} // namespace notara::tools
