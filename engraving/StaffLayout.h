#pragma once

// Where written notes and signs stand on a five-line staff, counted in steps:
// each line and each space is one step, 0 the bottom line, 8 the top line.

#include "core/Notation.h"

#include <vector>

namespace notara::engraving {

inline constexpr int BottomLineStep = 0;
inline constexpr int MiddleLineStep = 4;
inline constexpr int TopLineStep = 8;

enum class Accidental { None, Sharp, Flat, Natural };

// The bottom line is E4 in the treble clef and G2 in the bass clef.
int staffStep(const SpelledNote& note, Clef clef);

// The short lines a note beyond the staff needs, between the staff and it.
struct LedgerLines {
    int below = 0;
    int above = 0;
    bool operator==(const LedgerLines&) const = default;
};
LedgerLines ledgerLines(int step);
// The step of each ledger line, nearest the staff first.
std::vector<int> ledgerSteps(int step);

// A note on or above the middle line has its stem down, at the left of its head.
bool stemDown(int step);

// The steps of a key signature's signs in the order they are written.
std::vector<int> keySignatureSteps(KeySignature key, Clef clef);

// A key number spelt with sharps or with flats on the letter nearest it, as
// the single-note pictures show it: C♯ or D♭, never B♯ or C♭.
SpelledNote spelledWith(int note, Spelling spelling);

// The sign each note of a line is drawn with. A note takes one only where
// its alteration differs from what is in force at its letter and octave: the
// key signature, or the last sign written there earlier in the line, which
// holds to the end of the line as it would to the end of a bar.
std::vector<Accidental> lineAccidentals(KeySignature key, const std::vector<SpelledNote>& notes);

} // namespace notara::engraving
