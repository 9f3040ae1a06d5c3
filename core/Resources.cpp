/*
 * Finds embedded pictures by type and name, prefers the variant for the picture language, and
 * decodes the result. The language is one setting for the whole process and is read at each load,
 * so pictures loaded earlier keep their variant.
 */
#include "core/Resources.h"

#include "core/Error.h"
#include "core/SharpPictures.h"

#include <QFile>
#include <QGlobalStatic>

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

Q_GLOBAL_STATIC(QString, languageSetting)

void setPictureLanguage(const QString& language)
{
    *languageSetting = language;
}

QString pictureLanguage()
{
    return *languageSetting;
}

QImage loadImageResource(const QString& type, const QString& name)
{
    QString path = resourcePath(type, name);
    if (path.isEmpty())
        throw ResourceNotFound(name);
    if (const QString language = pictureLanguage(); !language.isEmpty()) {
        // With "en" set, a UI picture is looked for under :/UI/en/ first; without a variant there,
        // the common path stands.
        const QString local = QStringLiteral(":/%1/%2/%3").arg(type, language, name.toUpper());
        if (QFile::exists(local))
            path = local;
    }
    QImage image;
    if (!QFile::exists(path) || !image.load(path))
        throw ResourceNotFound(name);
    // Records the path really used, so that a language variant leads to its own 2x drawing.
    image.setText(QLatin1String(PictureSourceKey), path);
    return image;
}

} // namespace notara

namespace notara {

QImage uiPicture(const QString& name)
{
    // An unusable name, a missing picture and a failed decode all end as the null image.
    try {
        return loadImageResource(QStringLiteral("UI"), name);
    } catch (const Error&) {
        return {};
    }
}

} // namespace notara
