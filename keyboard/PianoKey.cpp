/*
 * Keeps a key from taking the focus and makes its accessible name follow the note in its tag.
 */
#include "keyboard/PianoKey.h"

#include "progress/NoteName.h"

namespace notara::keyboard {

PianoKey::PianoKey(QWidget* parent)
    : PictureButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void PianoKey::setTag(int note)
{
    PictureButton::setTag(note);
    setAccessibleName(progress::noteName(note));
}

} // namespace notara::keyboard
