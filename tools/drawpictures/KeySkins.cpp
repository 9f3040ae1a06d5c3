// The piano key skins in three size classes and the numbered-notation strip
// that names the white keys beneath them.
#include "Canvas.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace notara::tools {

namespace {

struct SizeClass {
    int whiteWidth, whiteHeight;
    int blackWidth, blackHeight;
    int stripHeight;
    // Octave dots are whole pixels so that neighbouring dots never merge.
    int dot, dotGap, digitPad;
};

constexpr std::array<SizeClass, 3> SizeClasses{{
    {32, 132, 26, 79, 43, 3, 2, 2},
    {28, 116, 22, 67, 38, 3, 1, 2},
    {22, 91, 16, 49, 30, 2, 1, 1},
}};

constexpr int WhiteKeyCount = 36;

struct WhitePalette {
    QColor edgeLeft, edgeRight;    // the gap to the neighbour reads as a shadow
    QColor faceLight, faceMid, faceDark;
    QColor lipTop, lipBottom;
    QColor topShadow;
};

struct BlackPalette {
    QColor body;
    QColor bevelLeft, bevelRight;
    QColor topLight, topDark;
    QColor highlight;
    QColor lipTop, lipBottom;
};

// Keys run under the fallboard at the top, so only the front corners are round.
QPainterPath keyOutline(QRectF r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.quadTo(r.right(), r.bottom(), r.right() - radius, r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - radius);
    path.closeSubpath();
    return path;
}

QImage whiteKey(int w, int h, const WhitePalette& pal, int scale)
{
    const qreal s = w / 32.0;
    const qreal radius = 3.0 * s;
    const qreal lip = qRound(6.0 * s);
    QImage image = transparentImage(w, h, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    p.setBrush(pal.edgeRight);
    p.drawPath(keyOutline(QRectF(0, 0, w, h), radius));
    p.fillRect(QRectF(0, 0, 1, h - radius - 0.5), pal.edgeLeft);

    const QRectF face(1, 0, w - 2, h - 1);
    const QPainterPath facePath = keyOutline(face, radius - 1);
    p.setClipPath(facePath);

    // The top face, lit from the left, falls off towards the right edge.
    QLinearGradient across(face.left(), 0, face.right(), 0);
    across.setColorAt(0.0, pal.faceLight);
    across.setColorAt(0.62, pal.faceMid);
    across.setColorAt(0.86, pal.faceMid);
    across.setColorAt(1.0, pal.faceDark);
    p.fillRect(face, across);

    QLinearGradient along(0, 0, 0, h);
    along.setColorAt(0.0, QColor(0, 0, 0, 0));
    along.setColorAt(0.7, QColor(0, 0, 0, 0));
    along.setColorAt(1.0, QColor(0, 0, 0, 14));
    p.fillRect(face, along);

    // The fallboard casts a short shadow where the key disappears under it.
    QLinearGradient shadow(0, 0, 0, 7 * s);
    shadow.setColorAt(0.0, pal.topShadow);
    QColor clear = pal.topShadow;
    clear.setAlpha(0);
    shadow.setColorAt(1.0, clear);
    p.fillRect(QRectF(face.left(), 0, face.width(), 7 * s), shadow);

    // The front of the key, seen at a slant, with a bright bevel on its edge.
    const QRectF front(face.left(), face.bottom() - lip, face.width(), lip);
    QLinearGradient frontFill(0, front.top(), 0, front.bottom());
    frontFill.setColorAt(0.0, pal.lipTop);
    frontFill.setColorAt(1.0, pal.lipBottom);
    p.fillRect(front, frontFill);
    QLinearGradient frontSide(front.left(), 0, front.right(), 0);
    frontSide.setColorAt(0.0, QColor(255, 255, 255, 50));
    frontSide.setColorAt(0.7, QColor(0, 0, 0, 0));
    frontSide.setColorAt(1.0, QColor(0, 0, 0, 28));
    p.fillRect(front, frontSide);
    p.fillRect(QRectF(front.left(), front.top() - 1, front.width(), 1), QColor(0, 0, 0, 34));
    p.fillRect(QRectF(front.left(), front.top(), front.width(), 1), QColor(255, 255, 255, 200));
    return image;
}

QImage blackKey(int w, int h, const BlackPalette& pal, int scale)
{
    const qreal s = w / 26.0;
    const qreal radius = 2.0 * s;
    const qreal bevel = qMax(2.0, qRound(3.0 * s) * 1.0);
    const qreal lip = qRound(8.0 * s);
    QImage image = transparentImage(w, h, scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    p.setBrush(pal.body);
    p.drawPath(keyOutline(QRectF(0, 0, w, h), radius));

    const qreal l = 1, r = w - 1, b = h - 1;
    const qreal tl = bevel, tr = w - bevel, tb = h - lip;

    // The sloping sides catch a little light; the left one more.
    QPolygonF left{{QPointF(l, 0), QPointF(tl, 0), QPointF(tl, tb), QPointF(l + 1, b)}};
    QLinearGradient leftFill(0, 0, 0, h);
    leftFill.setColorAt(0.0, pal.bevelLeft.darker(130));
    leftFill.setColorAt(0.5, pal.bevelLeft);
    leftFill.setColorAt(1.0, pal.bevelLeft.darker(115));
    p.setBrush(leftFill);
    p.drawPolygon(left);
    QPolygonF right{{QPointF(tr, 0), QPointF(r, 0), QPointF(r - 1, b), QPointF(tr, tb)}};
    p.setBrush(pal.bevelRight);
    p.drawPolygon(right);

    const QRectF top(tl, 0, tr - tl, tb);
    QLinearGradient topFill(top.topLeft(), top.bottomRight());
    topFill.setColorAt(0.0, pal.topLight);
    topFill.setColorAt(1.0, pal.topDark);
    p.fillRect(top, topFill);

    // A soft sheen in the upper left, as on a polished key under a lamp; it
    // fades both downwards and towards the right so it has no hard edge.
    QImage sheen = transparentImage(w, h, scale);
    {
        QPainter sp(&sheen);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.setPen(Qt::NoPen);
        const QRectF area(top.left() + 0.5, 1.5 * s, top.width() * 0.5, top.height() * 0.7);
        QLinearGradient down(0, area.top(), 0, area.bottom());
        down.setColorAt(0.0, pal.highlight);
        QColor fade = pal.highlight;
        fade.setAlpha(0);
        down.setColorAt(1.0, fade);
        sp.setBrush(down);
        sp.drawRoundedRect(area, 2 * s, 2 * s);
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient across(area.left(), 0, area.right(), 0);
        across.setColorAt(0.0, QColor(0, 0, 0, 255));
        across.setColorAt(0.45, QColor(0, 0, 0, 230));
        across.setColorAt(1.0, QColor(0, 0, 0, 0));
        sp.fillRect(sheen.rect(), across);
    }
    p.drawImage(0, 0, sheen);

    QPolygonF front{{QPointF(tl, tb), QPointF(tr, tb), QPointF(r - 1, b), QPointF(l + 1, b)}};
    QLinearGradient frontFill(0, tb, 0, b);
    frontFill.setColorAt(0.0, pal.lipTop);
    frontFill.setColorAt(1.0, pal.lipBottom);
    p.setBrush(frontFill);
    p.drawPolygon(front);
    p.fillRect(QRectF(tl, tb, tr - tl, 1), pal.lipTop.lighter(135));
    return image;
}

// The numbered-notation digit of the white keys C D E F G A B and the octave
// dots that tell which octave of the keyboard a key lies in.
int digitOfWhiteKey(int index) { return index % 7 + 1; }

int dotsOfWhiteKey(int index)
{
    const int octave = index / 7; // white keys from MIDI 36 start on C
    static constexpr std::array<int, 6> dots{-2, -1, 0, 1, 2, 3};
    return dots[octave];
}

QImage nameStrip(const SizeClass& c, int scale)
{
    const int w = WhiteKeyCount * c.whiteWidth;
    const int h = c.stripHeight;
    const int above = 3 * c.dot + 2 * c.dotGap;
    const int below = 2 * c.dot + c.dotGap;
    const int margin = 1;
    // The digits share one line, leaving room for three dots above and two below.
    const qreal digitTop = margin + above + c.digitPad;
    const qreal digitHeight = h - 2 * margin - above - below - 2 * c.digitPad;
    const qreal digitBottom = digitTop + digitHeight;

    QImage image = canvas(w, h, QImage::Format_RGB32, scale);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Faint column rules tie each digit to the key above it.
    for (int i = 1; i < WhiteKeyCount; ++i)
        p.fillRect(QRectF(i * c.whiteWidth, 0, 1, h), QColor(236, 236, 238));
    QLinearGradient rim(0, 0, 0, 3);
    rim.setColorAt(0, QColor(0, 0, 0, 40));
    rim.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(0, 0, w, 3), rim);

    const QFont font = sansFont(100, true);
    QPainterPath probe;
    probe.addText(0, 0, font, QStringLiteral("1234567"));
    const qreal fit = digitHeight / probe.boundingRect().height();

    const QColor ink(28, 30, 36);
    for (int i = 0; i < WhiteKeyCount; ++i) {
        const qreal cx = i * c.whiteWidth + c.whiteWidth / 2.0;
        QPainterPath digit;
        digit.addText(0, 0, font, QString::number(digitOfWhiteKey(i)));
        QTransform t;
        t.scale(fit, fit);
        digit = t.map(digit);
        const QRectF box = digit.boundingRect();
        digit.translate(cx - box.center().x(), digitBottom - box.bottom());

        // A soft shadow below and to the right lifts the digit off the paper.
        const qreal spread = h / 43.0;
        for (int dy = 0; dy <= 2; ++dy) {
            for (int dx = 0; dx <= 2; ++dx) {
                p.setBrush(QColor(40, 50, 70, 10));
                p.drawPath(digit.translated(spread * (0.3 + dx * 0.4), spread * (0.5 + dy * 0.4)));
            }
        }
        p.setBrush(ink);
        p.drawPath(digit);

        // Dots sit on whole pixels so they stay round and separate.
        const int dots = dotsOfWhiteKey(i);
        const int dotX = qRound(cx - c.dot / 2.0);
        for (int d = 0; d < qAbs(dots); ++d) {
            int y = 0;
            if (dots > 0)
                y = qFloor(digitTop) - c.digitPad - (d + 1) * c.dot - d * c.dotGap;
            else
                y = qCeil(digitBottom) + c.digitPad + d * (c.dot + c.dotGap);
            p.setBrush(ink);
            if (c.dot <= 2)
                p.fillRect(QRect(dotX, y, c.dot, c.dot), ink);
            else
                p.drawEllipse(QRectF(dotX - 0.1, y - 0.1, c.dot + 0.2, c.dot + 0.2));
        }
    }
    return image;
}

} // namespace

bool drawKeySkins(const QString& dir, int scale)
{
    const WhitePalette white{
        QColor(120, 120, 124), QColor(58, 58, 62),
        QColor(255, 255, 255), QColor(250, 250, 249), QColor(214, 214, 216),
        QColor(238, 238, 238), QColor(196, 196, 199),
        QColor(0, 0, 0, 70),
    };
    const WhitePalette whiteDown{
        QColor(64, 86, 122), QColor(30, 46, 78),
        QColor(176, 214, 255), QColor(92, 152, 232), QColor(44, 100, 190),
        QColor(168, 206, 250), QColor(104, 156, 224),
        QColor(0, 20, 60, 80),
    };
    const BlackPalette black{
        QColor(8, 8, 9),
        QColor(74, 74, 78), QColor(34, 34, 37),
        QColor(44, 44, 47), QColor(6, 6, 7),
        QColor(255, 255, 255, 78),
        QColor(70, 70, 74), QColor(26, 26, 28),
    };
    const BlackPalette blackDown{
        QColor(6, 22, 56),
        QColor(62, 110, 190), QColor(22, 54, 112),
        QColor(52, 108, 200), QColor(12, 40, 100),
        QColor(200, 228, 255, 110),
        QColor(96, 148, 226), QColor(30, 72, 150),
    };

    const QDir out(dir);
    bool ok = true;
    for (int k = 0; k < int(SizeClasses.size()); ++k) {
        const SizeClass& c = SizeClasses[k];
        const QString n = QString::number(k);
        auto save = [&](const QImage& image, const QString& name) {
            ok = savePng(image, out.filePath(pictureFile(name + n, "png", scale))) && ok;
        };
        save(whiteKey(c.whiteWidth, c.whiteHeight, white, scale), QStringLiteral("W"));
        save(whiteKey(c.whiteWidth, c.whiteHeight, whiteDown, scale), QStringLiteral("WD"));
        save(blackKey(c.blackWidth, c.blackHeight, black, scale), QStringLiteral("B"));
        save(blackKey(c.blackWidth, c.blackHeight, blackDown, scale), QStringLiteral("BD"));
        // The strip is opaque: stored without an alpha channel.
        save(nameStrip(c, scale).convertToFormat(QImage::Format_RGB888), QStringLiteral("NICK"));
    }
    return ok;
}

} // namespace notara::tools
