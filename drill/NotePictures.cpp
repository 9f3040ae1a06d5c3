/*
 * Names a note's pictures, loads them and hands them to the slots of whoever implements
 * PictureSlots.
 */
#include "drill/NotePictures.h"

#include "core/Resources.h"

namespace notara::drill {

namespace {
// The numbered-notation pictures are named as a fifth style would be.
constexpr int NamePictureNumberBase = 500;
} // namespace

QString pictureResourceName(const NotePicture& picture)
{
    return QStringLiteral("yinfu%1").arg(picture.storedNumber());
}

QString namePictureResourceName(int note)
{
    // Note 60 gives yinfu560, clear of the staff pictures, whose numbers end at 496.
    return QStringLiteral("yinfu%1").arg(NamePictureNumberBase + note);
}

QImage loadNotePicture(const QString& name)
{
    return loadImageResource(QStringLiteral("JPGFILE"), name);
}

void showNotePictures(PictureSlots& target, const NotePicture& picture, bool namePanelShown)
{
    // The load finishes before the slot is called, so a throw changes nothing here and also skips
    // the name picture.
    target.showStaffPicture(loadNotePicture(pictureResourceName(picture)));
    if (namePanelShown)
        showNoteName(target, picture.note);
}

void showNoteName(PictureSlots& target, int note)
{
    target.showNamePicture(loadNotePicture(namePictureResourceName(note)));
}

} // namespace notara::drill
