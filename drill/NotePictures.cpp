#include "drill/NotePictures.h"

#include "core/Resources.h"
#include "drill/Pitch.h"

namespace notara::drill {

QString pictureResourceName(int picture)
{
    return QStringLiteral("yinfu%1").arg(picture);
}

QImage loadNotePicture(const QString& name)
{
    return loadImageResource(QStringLiteral("JPGFILE"), name);
}

void showNotePictures(PictureSlots& target, int picture, bool nameOnly, bool namePanelShown)
{
    if (!nameOnly)
        target.showStaffPicture(loadNotePicture(pictureResourceName(picture)));
    if (nameOnly || namePanelShown) {
        const int namePicture = pictureNumber(NamePictureStyle, noteOfPicture(picture));
        target.showNamePicture(loadNotePicture(pictureResourceName(namePicture)));
    }
}

} // namespace notara::drill
