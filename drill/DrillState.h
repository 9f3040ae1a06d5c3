#pragma once

#include <QImage>
#include <QString>

namespace notara::drill {

// The keyboard's layout and the key-name strip, shared by the main window
// and the keyboard until they have an owner of their own.
struct DrillState {
    int sizeClass = 0;
    int keyTop = 330;
    int whiteKeyWidth = 0;
    int whiteKeyHeight = 0;
    int blackKeyWidth = 0;
    int blackKeyHeight = 0;
    QImage whiteKeyPicture;
    QImage whiteKeyDownPicture;
    QImage blackKeyPicture;
    QImage blackKeyDownPicture;
    QImage keyNamePicture;
    int tallHeight = 0;
    int shortHeight = 0;
    bool keyNamesShown = false;
};

} // namespace notara::drill
