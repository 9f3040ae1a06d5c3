#pragma once

#include "keyboard/PictureButton.h"

namespace notara::keyboard {

// A key of the on-screen piano; a type of its own so that key controls can be
// told apart from the other picture buttons. Its tag is its note, which also
// names it to assistive tools. It never takes the focus: 61 stops would bury
// the run's buttons in the Tab order, and the computer keyboard plays the
// keys anyway.
class PianoKey : public PictureButton {
    Q_OBJECT

public:
    explicit PianoKey(QWidget* parent = nullptr);

    void setTag(int note) override;
};

} // namespace notara::keyboard
