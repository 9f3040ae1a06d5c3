#pragma once

#include <QFont>
#include <QStringList>

namespace notara {

// A font by pixel size from the first of the families the machine has.
inline QFont fontOf(const QStringList& families, int pixelSize, bool bold = false, bool underline = false)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

} // namespace notara

namespace notara {

// The window's own font: the menus and the status line are in it.
inline QFont windowFont()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("WenQuanYi Micro Hei")}, 11);
}

} // namespace notara
