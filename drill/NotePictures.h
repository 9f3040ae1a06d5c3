#pragma once

#include <QImage>
#include <QString>

namespace notara::drill {

// The resource name of a picture number, as the program asks for it.
QString pictureResourceName(int picture);

// Decodes a note picture of type "JPGFILE" (names without regard to case);
// throws notara::ResourceNotFound for a name outside the catalogue.
QImage loadNotePicture(const QString& name);

// Where showNotePictures puts its pictures: the staff slot and the name slot.
class PictureSlots {
public:
    virtual ~PictureSlots() = default;
    virtual void showStaffPicture(const QImage& picture) = 0;
    virtual void showNamePicture(const QImage& picture) = 0;
};

// Puts the staff picture (unless nameOnly) and, when nameOnly or the
// note-name panel is shown, the numbered-notation picture into the slots.
// A failed load leaves its slot as it was.
void showNotePictures(PictureSlots& target, int picture, bool nameOnly, bool namePanelShown);

} // namespace notara::drill
