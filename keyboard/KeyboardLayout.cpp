#include "keyboard/KeyboardLayout.h"

#include "core/Pitch.h"

#include <algorithm>

namespace notara::keyboard {

int sizeClassForScreenWidth(int screenWidth)
{
    if (screenWidth >= 1024 && screenWidth < 1152)
        return 1;
    if (screenWidth < 1024)
        return 2;
    return 0;
}

int keyLeft(int note, int whiteWidth, int blackWidth)
{
    if (!isKeyboardNote(note))
        return -1;
    // White keys before this key's boundary within the octave, by pitch class;
    // a black key is centred on the boundary after that many white keys.
    static constexpr int WhiteIndex[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    const int octave = (note - LowestNote) / 12;
    const int pitchClass = note % 12;
    const int boundary = (7 * octave + WhiteIndex[pitchClass]) * whiteWidth;
    return keyColourOf(note) == KeyColour::White ? boundary : boundary - blackWidth / 2;
}

QRect keyRect(int note, const KeySizes& sizes, int keyTop)
{
    if (!isKeyboardNote(note))
        return {};
    if (keyColourOf(note) == KeyColour::White)
        return {keyLeft(note, sizes.whiteWidth, sizes.blackWidth), keyTop, sizes.whiteWidth, sizes.whiteHeight};
    return {keyLeft(note, sizes.whiteWidth, sizes.blackWidth), keyTop, sizes.blackWidth, sizes.blackHeight};
}

int keyAt(QPoint point, const KeySizes& sizes, int keyTop)
{
    // The black keys lie in front of the white ones.
    for (const KeyColour colour : {KeyColour::Black, KeyColour::White}) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            if (keyColourOf(note) == colour && keyRect(note, sizes, keyTop).contains(point))
                return note;
        }
    }
    return 0;
}

SlideStep keyNameSlideStep(bool shown, int height, int tallHeight, int shortHeight)
{
    if (shown)
        return {std::min(height + 3, tallHeight), height == tallHeight};
    return {std::max(height - 3, shortHeight), height == shortHeight};
}

} // namespace notara::keyboard
