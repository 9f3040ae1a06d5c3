// The icons a desktop shows for the installed program, one for each size of
// the icon theme.
#include "Canvas.h"
#include "UiPictures.h"

#include <QDir>

namespace notara::tools {

bool drawAppIcons(const QString& dir)
{
    const QDir out(dir);
    bool ok = true;
    // The plain emblem below 48 pixels: gloss and shadow there only blur it.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        ok = savePng(emblem(size, size >= 48, 1), out.filePath(QStringLiteral("%1.png").arg(size))) && ok;
    return ok;
}

} // namespace notara::tools
