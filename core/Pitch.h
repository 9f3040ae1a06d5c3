/*
 * Sets the keyboard's range and tells white keys from black by their place in the octave.
 */
#pragma once

// Note numbers are MIDI note numbers.
namespace notara {

inline constexpr int LowestNote = 36;
inline constexpr int HighestNote = 96;
// Both ends count: 96 - 36 + 1 = 61 keys.
inline constexpr int KeyCount = HighestNote - LowestNote + 1;

constexpr bool isKeyboardNote(int note) { return note >= LowestNote && note <= HighestNote; }

constexpr bool isNatural(int note)
{
    switch (note % 12) {
    case 0: case 2: case 4: case 5: case 7: case 9: case 11:
        return true;
    default:
        return false;
    }
}

enum class KeyColour { White, Black };
constexpr KeyColour keyColourOf(int note) { return isNatural(note) ? KeyColour::White : KeyColour::Black; }

// Group 5 holds 60 to 71, one more than the octave in their names.
constexpr int octaveGroup(int note) { return note / 12; }

} // namespace notara
