#pragma once

#include <QImage>
#include <QString>

namespace notara {

// Pictures are embedded under one prefix per resource type ("JPGFILE",
// "PNGFILE", "UI") with upper-case names, so lookups ignore letter case.
// Returns an empty string for a name that cannot be a resource name.
QString resourcePath(const QString& type, const QString& name);

// Decodes the named picture, in the variant of the picture language when it
// has one (a picture with words in it); throws ResourceNotFound when it is not
// embedded or does not decode. The picture remembers where it came from, so
// sharpPicture() can find its 2x drawing.
QImage loadImageResource(const QString& type, const QString& name);

// The language whose variants of pictures are preferred ("en"), or none for
// the pictures as drawn first (Chinese).
void setPictureLanguage(const QString& language);
QString pictureLanguage();

} // namespace notara

namespace notara {

// A picture of the window's own ("UI"), or an empty one when it is missing:
// a control without its picture is drawn blank rather than not at all.
QImage uiPicture(const QString& name);

} // namespace notara
