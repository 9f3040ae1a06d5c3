#pragma once

#include <optional>

namespace notara::drill {

// The notes a run draws from: the Chapters menu's twelve choices, by clef and
// naturals or by octave group, and the choice that draws from the learner's
// history.
enum class Chapter {
    AllNotes,
    TrebleNaturals,
    BassNaturals,
    BothNaturals,
    TrebleWithAccidentals,
    BassWithAccidentals,
    GreatOctave,        // C2 to B2
    SmallOctave,        // C3 to B3
    OneLineOctave,      // C4 to B4
    TwoLineOctave,      // C5 to B5
    ThreeLineOctave,    // C6 to B6
    FourLineOctave,     // C7, the keyboard's last key
    WeakNotes,
};

// The code a chapter is stored by, in the settings file and the history:
// 0 to 5 and 11 to 16 in menu order, 100 for the weak notes. A code that names
// no chapter reads as none.
int chapterCode(Chapter chapter);
std::optional<Chapter> chapterFromCode(int code);

} // namespace notara::drill
