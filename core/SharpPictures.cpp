#include "core/SharpPictures.h"

#include <QCache>
#include <QPainter>
#include <QRectF>

namespace notara {

namespace {

// A 2x note picture is a megabyte decoded; the window shows a few at a time,
// so the cache holds the skins and the latest pictures, not every one drawn.
constexpr int CacheKilobytes = 48 * 1024;

QCache<QString, QImage>& sharpCache()
{
    static QCache<QString, QImage> cache(CacheKilobytes);
    return cache;
}

qreal ratioOf(const QPainter& painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

} // namespace

QImage sharpPicture(const QImage& picture, qreal ratio)
{
    if (ratio <= 1.0 || picture.isNull())
        return picture;
    const QString source = picture.text(QLatin1String(PictureSourceKey));
    if (source.isEmpty())
        return picture;
    const QString path = source + QLatin1String("@2x");
    QCache<QString, QImage>& cache = sharpCache();
    if (const QImage* cached = cache.object(path))
        return cached->isNull() ? picture : *cached;
    auto* sharp = new QImage(path);
    // A 2x drawing that does not match its picture would shift the layout.
    if (sharp->size() != picture.size() * 2)
        *sharp = QImage();
    else
        sharp->setDevicePixelRatio(2.0);
    const QImage result = sharp->isNull() ? picture : *sharp;
    cache.insert(path, sharp, qMax<qsizetype>(1, sharp->sizeInBytes() / 1024));
    return result;
}

void drawPicture(QPainter& painter, const QPointF& topLeft, const QImage& picture)
{
    drawAtSize(painter, topLeft, QSizeF(picture.size()), sharpPicture(picture, ratioOf(painter)));
}

void drawAtSize(QPainter& painter, const QPointF& topLeft, const QSizeF& size, const QImage& image)
{
    if (image.devicePixelRatio() == ratioOf(painter)) {
        painter.drawImage(topLeft, image);
        return;
    }
    // A ratio such as 1.5 scales the drawing; smoothly, or lines would vary.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, size), image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace notara
