#include "Canvas.h"

#include <QFontDatabase>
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

QFont musicFont(qreal pixelSize)
{
    static const QString family = familyFromFile(
        QStringLiteral("/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf"),
        QStringLiteral("Noto Music"));
    QFont font(family);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

QFont cjkFont(qreal pixelSize, bool bold)
{
    static const QString family = familyFromFile(
        QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
        QStringLiteral("WenQuanYi Micro Hei"));
    QFont font(family);
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

QFont digitFont(qreal pixelSize, bool bold)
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

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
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
