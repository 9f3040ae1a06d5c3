/*
 * Provides the fonts, blank images, text drawing and saving that the picture functions share. One
 * scale factor ties them together: canvas() enlarges the pixel buffer by it and records it as the
 * device pixel ratio, drawSharpText() reads that ratio back from the painter's device, and
 * pictureFile() marks it in the file name.
 */
#include "Canvas.h"

#include <QFontDatabase>
#include <QPainter>
#include <QStringList>

namespace notara::tools {

namespace {

QString familyFromFile(const QString& path, const QString& fallback)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0)
        return fallback;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? fallback : families.first();
}

} // namespace

QFont cjkFont(qreal pixelSize, bool bold)
{
    // A function-local static, so the font file is registered once, on the first call, and later
    // calls reuse the family name.
    static const QString family = familyFromFile(
        QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
        QStringLiteral("WenQuanYi Micro Hei"));
    QFont font(family);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

QFont sansFont(qreal pixelSize, bool bold)
{
    static const QString family = familyFromFile(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
        QStringLiteral("DejaVu Sans"));
    QFont font(family);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

QString glyph(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

QImage canvas(int width, int height, QImage::Format format, int scale)
{
    QImage image(width * scale, height * scale, format);
    // The pixels are still uninitialised here, so the caller has to fill or paint all of them.
    image.setDevicePixelRatio(scale);
    return image;
}

QImage transparentImage(int width, int height, int scale)
{
    QImage image = canvas(width, height, QImage::Format_ARGB32_Premultiplied, scale);
    image.fill(Qt::transparent);
    return image;
}

QRectF drawSharpText(QPainter& p, const QRectF& box, int flags, const QString& text)
{
    QRectF used;
    const qreal scale = p.device()->devicePixelRatio();
    if (scale == 1) {
        p.drawText(box, flags, text, &used);
        return used;
    }
    p.save();
    QFont font = p.font();
    // Needs a font set by pixel size, since pixelSize() is -1 for one set in points. At ratio 2 a
    // 13-pixel font becomes 26 and a box at (38, 62) moves to (76, 124); the 1/2 scaling below
    // cancels the ratio, so the text lands in the same place.
    font.setPixelSize(qRound(font.pixelSize() * scale));
    p.setFont(font);
    p.scale(1 / scale, 1 / scale);
    p.drawText(QRectF(box.topLeft() * scale, box.size() * scale), flags, text, &used);
    p.restore();
    return QRectF(used.topLeft() / scale, used.size() / scale);
}

QString pictureFile(const QString& name, const char* extension, int scale)
{
    const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
    return name + suffix + QLatin1Char('.') + QLatin1String(extension);
}

bool saveJpeg(const QImage& image, const QString& path)
{
    return image.save(path, "JPG", 90);
}

bool savePng(const QImage& image, const QString& path)
{
    return image.save(path, "PNG");
}

} // namespace notara::tools
