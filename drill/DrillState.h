#pragma once

#include <QImage>
#include <QString>
#include <array>

namespace notara::drill {

// The main window's shared fields. Each subsystem reads and writes the ones
// it owns through a reference to this one struct; field names are those the
// handlers are written against.
struct DrillState {
    // Practice run.
    bool Practising = false;
    int TargetNote = 0;
    int TargetPicture = 0;
    int AnsweredNote = 0;
    int RightCount = 0;
    int WrongCount = 0;
    int TurnCount = 0;
    int SpeedSeconds = 4;

    // Chapters.
    int Chapter = 0;

    // Note-name panel.
    bool NickShown = false;
    int YinfuHomeLeft = 0;
    int NickHomeLeft = 0;
    int PictureCentreLeft = 0;

    // Keyboard layout and key-name strip.
    int SizeClass = 0;
    int KeyTop = 330;
    int WhiteKeyWidth = 0;
    int WhiteKeyHeight = 0;
    int BlackKeyWidth = 0;
    int BlackKeyHeight = 0;
    QImage WhiteKeyPicture;
    QImage WhiteKeyDownPicture;
    QImage BlackKeyPicture;
    QImage BlackKeyDownPicture;
    QImage KeyNamePicture;
    int TallHeight = 0;
    int ShortHeight = 0;
    bool KeyNickShown = false;

    // Key presses.
    int OctaveBase = 3;

    // MIDI devices and keyboard input.
    bool MidiInputPresent = false;
    bool MidiOutputOpen = false;
    std::array<int, 16> HeldNotes{};
    int HeldSlot = 0;
    bool FromMidiInput = false;

    // Update notice.
    bool UpdateRequested = false;
    bool UpdateRunning = false;

    // The executable's folder, with a trailing separator.
    QString AppDir;
};

} // namespace notara::drill
