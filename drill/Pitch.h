#pragma once

// Note numbers are MIDI note numbers; picture numbers are style * 100 + note,
// styles 1 to 4 being staff pictures and 5 the numbered-notation picture.
namespace notara::drill {

inline constexpr int LowestNote = 36;
inline constexpr int HighestNote = 96;
inline constexpr int KeyCount = HighestNote - LowestNote + 1;
inline constexpr int NamePictureStyle = 5;

constexpr bool isKeyboardNote(int note) { return note >= LowestNote && note <= HighestNote; }

// Takes a note or a picture number alike.
constexpr bool isNatural(int number)
{
    switch ((number % 100) % 12) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11:
        return true;
    default:
        return false;
    }
}

// False exactly for the bass-clef staff pictures.
constexpr bool isTreblePicture(int picture)
{
    return !((picture >= 136 && picture <= 151) || (picture >= 236 && picture <= 251)
             || (picture >= 336 && picture <= 367) || (picture >= 436 && picture <= 467));
}

constexpr int octaveGroup(int note) { return note / 12; }
constexpr int pictureNumber(int style, int note) { return style * 100 + note; }
constexpr int noteOfPicture(int picture) { return picture % 100; }
constexpr int styleOfPicture(int picture) { return picture / 100; }

} // namespace notara::drill
