// The pictures that carry words, again in English: the help card and the
// word buttons, at the sizes and in the colours of the Chinese ones.
#include "Canvas.h"
#include "NotePictures.h"
#include "UiPictures.h"

#include <QDir>

namespace notara::tools {

bool drawEnglishPictures(const QString& root, int scale)
{
    const QDir dir(root);
    dir.mkpath(QStringLiteral("notes"));
    dir.mkpath(QStringLiteral("ui"));

    const QString notes = dir.filePath(QStringLiteral("notes"));
    bool ok = saveJpeg(helpCard(englishHelp(), scale),
                       QDir(notes).filePath(pictureFile(QStringLiteral("START"), "jpg", scale)));
    ok = drawWordButtons(dir.filePath(QStringLiteral("ui")),
                         {
                             {QStringLiteral("STARTSKIN"), QStringLiteral("Start"), QColor(24, 92, 44)},
                             {QStringLiteral("STOPSKIN"), QStringLiteral("Stop"), QColor(150, 30, 30)},
                             {QStringLiteral("SHOWNICK"), QStringLiteral("Show Names"), QColor(28, 56, 110)},
                             {QStringLiteral("HIDENICK"), QStringLiteral("Hide Names"), QColor(28, 56, 110)},
                         },
                         sansFont, scale)
        && ok;
    return ok;
}

} // namespace notara::tools
