#pragma once

// A line of notes to read in order, and how one is made up.

#include "core/Notation.h"
#include "core/Pitch.h"
#include "drill/Chapter.h"

#include <array>
#include <vector>

namespace notara::drill {

class RandomSource;

struct LineNote {
    int note = 60;          // the key to play
    SpelledNote written;    // as the line's key writes it
    Clef clef = Clef::Treble;
    bool operator==(const LineNote&) const = default;
};

struct ReadingLine {
    KeySignature key;
    StaffKind staff = StaffKind::Treble;
    std::vector<LineNote> notes;
};

// The staff a chapter's lines stand on: the treble and bass chapters and
// octaves on their clef, the chapters over the whole keyboard on the grand
// staff.
StaffKind staffFor(Chapter chapter);
// Whether the chapter's lines may leave the key: only chapters whose single
// notes include the black keys.
bool chapterHasAccidentals(Chapter chapter);
// The keys a chapter's line may use in a key, low to high: the chapter's
// notes that are in the key, and with accidentals all its notes.
std::vector<int> lineNotes(Chapter chapter, KeySignature key);

inline constexpr int LineLengths[] = {4, 8, 12};
inline constexpr int DefaultLineLength = 8;
// A length from the settings: one of LineLengths, any other as the default.
int lineLengthOrDefault(int notes);

struct LineRequest {
    Chapter chapter = Chapter::AllNotes;
    KeySignature key;
    int length = DefaultLineLength;   // taken through lineLengthOrDefault()
    // The weak-note weights by key (index 0 is note 36); when given, a line
    // starts on a note drawn by weight and passes through the heavier notes
    // more often. Negative weights count as nothing.
    const std::array<int, KeyCount>* weights = nullptr;
};

// A line like a melody: mostly steps of the scale, often thirds, now and then
// a larger leap, within the chapter's notes and in the key; accidentals now
// and then in the chapters that have them.
ReadingLine generateLine(const LineRequest& request, RandomSource& random);

} // namespace notara::drill
