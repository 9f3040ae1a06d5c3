#include "drill/NotePictures.h"

#include "app/Resources.h"
#include "drill/Pitch.h"

namespace notara::drill {

QString pictureResourceName(int picture)
{
    return QStringLiteral("yinfu%1").arg(picture);
}

QImage LoadJpegResource(const QString& name)
{
    return loadImageResource(QStringLiteral("JPGFILE"), name);
}

void ShowNotePictures(PictureSlots& target, int picture, bool nameOnly, bool nickShown)
{
    if (!nameOnly)
        target.showStaffPicture(LoadJpegResource(pictureResourceName(picture)));
    if (nameOnly || nickShown) {
        const int namePicture = PictureNumber(NamePictureStyle, NoteOfPicture(picture));
        target.showNamePicture(LoadJpegResource(pictureResourceName(namePicture)));
    }
}

} // namespace notara::drill
