#include "core/Resources.h"

#include "core/Error.h"

#include <QFile>

namespace notara {

QString resourcePath(const QString& type, const QString& name)
{
    // Only plain names: a separator or dot could reach another type's pictures.
    if (name.isEmpty())
        return {};
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return {};
    }
    return QStringLiteral(":/%1/%2").arg(type, name.toUpper());
}

QImage loadImageResource(const QString& type, const QString& name)
{
    const QString path = resourcePath(type, name);
    QImage image;
    if (path.isEmpty() || !QFile::exists(path) || !image.load(path))
        throw ResourceNotFound(name);
    return image;
}

} // namespace notara

namespace notara {

QImage uiPicture(const QString& name)
{
    try {
        return loadImageResource(QStringLiteral("UI"), name);
    } catch (const Error&) {
        return {};
    }
}

} // namespace notara
