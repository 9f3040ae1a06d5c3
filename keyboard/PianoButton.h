#pragma once

#include "keyboard/PNGButton.h"

namespace notara::keyboard {

// A key of the on-screen piano; a type of its own so that key controls can be
// told apart from the other picture buttons.
class TPianoButton : public TPNGButton {
    Q_OBJECT

public:
    using TPNGButton::TPNGButton;
};

} // namespace notara::keyboard
