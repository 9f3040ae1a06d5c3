#pragma once

#include "drill/Chapter.h"
#include "drill/NotePicture.h"

#include <QImage>
#include <QString>

namespace notara::drill {

// The main window's shared fields. Each subsystem reads and writes the ones
// it owns through a reference to this one struct.
struct DrillState {
    // Practice run.
    bool practising = false;
    int targetNote = 0;
    NotePicture targetPicture;
    int answeredNote = 0;
    int rightCount = 0;
    int wrongCount = 0;
    int turnCount = 0;
    int speedSeconds = 4;

    // Chapters.
    Chapter chapter = Chapter::AllNotes;

    // Note-name panel.
    bool namePanelShown = false;
    int staffHomeLeft = 0;
    int nameHomeLeft = 0;
    int pictureCentreLeft = 0;

    // Keyboard layout and key-name strip.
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
