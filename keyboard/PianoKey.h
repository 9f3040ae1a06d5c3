#pragma once

#include "keyboard/PictureButton.h"

namespace notara::keyboard {

// A key of the on-screen piano; a type of its own so that key controls can be
// told apart from the other picture buttons.
class PianoKey : public PictureButton {
    Q_OBJECT

public:
    using PictureButton::PictureButton;
};

} // namespace notara::keyboard
