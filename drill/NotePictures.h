#pragma once

#include "drill/NotePicture.h"

#include <QImage>
#include <QString>

namespace notara::drill {

// The resource names of a staff picture and of a note's numbered-notation
// picture, as the program asks for them.
QString pictureResourceName(const NotePicture& picture);
QString namePictureResourceName(int note);

// Decodes a note picture of type "JPGFILE" (names without regard to case);
// throws notara::ResourceNotFound for a name outside the catalogue.
QImage loadNotePicture(const QString& name);

// Where the functions below put their pictures: the staff slot and the name
// slot.
class PictureSlots {
public:
    virtual ~PictureSlots() = default;
    virtual void showStaffPicture(const QImage& picture) = 0;
    virtual void showNamePicture(const QImage& picture) = 0;
};

// Puts the staff picture and, when the note-name panel is shown, the
// numbered-notation picture into the slots; showNoteName puts only the
// latter. A failed load leaves its slot as it was.
void showNotePictures(PictureSlots& target, const NotePicture& picture, bool namePanelShown);
void showNoteName(PictureSlots& target, int note);

} // namespace notara::drill
