#include "engraving/StaffLayout.h"

#include <array>
#include <map>

namespace notara::engraving {

namespace {

// E4 and G2 counted in diatonic steps from C0.
constexpr int TrebleBottom = 4 * 7 + 2;
constexpr int BassBottom = 2 * 7 + 4;

// The treble clef's signs, in the order written: sharps F5 C5 G5 D5 A4 E5
// B4, flats B4 E5 A4 D5 G4 C5 F4. The bass clef's stand two steps lower.
constexpr std::array<int, 7> TrebleSharpSteps{8, 5, 9, 6, 3, 7, 4};
constexpr std::array<int, 7> TrebleFlatSteps{4, 7, 3, 6, 2, 5, 1};
constexpr int BassShift = -2;

Accidental accidentalFor(int alter)
{
    if (alter > 0)
        return Accidental::Sharp;
    if (alter < 0)
        return Accidental::Flat;
    return Accidental::Natural;
}

} // namespace

int staffStep(const SpelledNote& note, Clef clef)
{
    return note.diatonicNumber() - (clef == Clef::Treble ? TrebleBottom : BassBottom);
}

LedgerLines ledgerLines(int step)
{
    LedgerLines lines;
    if (step <= BottomLineStep - 2)
        lines.below = (BottomLineStep - step) / 2;
    if (step >= TopLineStep + 2)
        lines.above = (step - TopLineStep) / 2;
    return lines;
}

std::vector<int> ledgerSteps(int step)
{
    const LedgerLines lines = ledgerLines(step);
    std::vector<int> steps;
    for (int i = 1; i <= lines.below; ++i)
        steps.push_back(BottomLineStep - 2 * i);
    for (int i = 1; i <= lines.above; ++i)
        steps.push_back(TopLineStep + 2 * i);
    return steps;
}

bool stemDown(int step)
{
    return step >= MiddleLineStep;
}

std::vector<int> keySignatureSteps(KeySignature key, Clef clef)
{
    const auto& steps = key.fifths() >= 0 ? TrebleSharpSteps : TrebleFlatSteps;
    const int count = key.fifths() >= 0 ? key.fifths() : -key.fifths();
    const int shift = clef == Clef::Bass ? BassShift : 0;
    std::vector<int> placed;
    for (int i = 0; i < count; ++i)
        placed.push_back(steps[std::size_t(i)] + shift);
    return placed;
}

SpelledNote spelledWith(int note, Spelling spelling)
{
    // Letter and sign of each pitch class: C C♯ D D♯ E F F♯ G G♯ A A♯ B, and
    // C D♭ D E♭ E F G♭ G A♭ A B♭ B.
    static constexpr std::array<int, 12> SharpLetters{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr std::array<int, 12> FlatLetters{0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    static constexpr std::array<int, 7> NaturalPitch{0, 2, 4, 5, 7, 9, 11};
    const int pitch = (note % 12 + 12) % 12;
    const int octave = (note - pitch) / 12 - 1;
    const int letter = (spelling == Spelling::Sharps ? SharpLetters : FlatLetters)[std::size_t(pitch)];
    return {letter, pitch - NaturalPitch[std::size_t(letter)], octave};
}

std::vector<Accidental> lineAccidentals(KeySignature key, const std::vector<SpelledNote>& notes)
{
    // Alterations written earlier in the line, by diatonic number.
    std::map<int, int> written;
    std::vector<Accidental> signs;
    signs.reserve(notes.size());
    for (const SpelledNote& note : notes) {
        const auto earlier = written.find(note.diatonicNumber());
        const int inForce = earlier != written.end() ? earlier->second : key.alterationOf(note.letter);
        if (note.alter == inForce) {
            signs.push_back(Accidental::None);
        } else {
            signs.push_back(accidentalFor(note.alter));
            written[note.diatonicNumber()] = note.alter;
        }
    }
    return signs;
}

} // namespace notara::engraving
