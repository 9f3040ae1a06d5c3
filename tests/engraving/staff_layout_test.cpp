/*
 * Tables of notes written as text drive the layout functions, and the steps, ledger lines, stems,
 * accidentals and key spellings that come back are compared with each row. Text such as "F♯4"
 * passes through noteNamed first, so a slip in that parser shows up across the suites. The
 * signature suite works out its expected places with staffStep, which only the note suite checks
 * against plain numbers, so look there first when both fail.
 */
#include "engraving/StaffLayout.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace notara::engraving {
namespace {

// "F♯4", "B♭2", "C7": a letter, an optional sign, an octave.
SpelledNote noteNamed(const QString& name)
{
    SpelledNote note;
    // The index counts from C as 0 to B as 6. Tables must use capital letters A to G, as indexOf
    // answers -1 for others.
    note.letter = int(QStringLiteral("CDEFGAB").indexOf(name.at(0)));
    int at = 1;
    // Reads the second character unconditionally, so a name needs at least a letter and an octave.
    if (name.at(at) == QChar(0x266F) || name.at(at) == QChar(0x266D) || name.at(at) == QChar(0x266E)) {
        note.alter = name.at(at) == QChar(0x266F) ? 1 : name.at(at) == QChar(0x266D) ? -1 : 0;
        ++at;
    }
    // The octave is what remains after the sign: "F♯4" leaves "4" from index 2, "C7" leaves "7"
    // from index 1.
    note.octave = name.mid(at).toInt();
    return note;
}

struct NoteCase {
    // Positive for sharps, negative for flats: 1 holds F♯, -3 holds B♭, E♭ and A♭.
    int fifths;
    Clef clef;
    const char* note;
    // Counted by letter from the bottom line at 0, so lines are even and signs don't matter: E♭3
    // and E3 both stand on 5 in the bass.
    int step;
    // Lines below, then above, one at each even step passed outside 0 to 8: step -7 needs -2, -4
    // and -6, step 19 needs 10 to 18.
    LedgerLines ledgers;
    bool down;
    Accidental alone;   // the note's sign as the first of a line
};

class StaffNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(StaffNoteTest, StandsOnItsStepWithItsLedgersStemAndSign)
{
    const NoteCase& c = GetParam();
    const SpelledNote note = noteNamed(QString::fromUtf8(c.note));
    const int step = staffStep(note, c.clef);
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(ledgerLines(step), c.ledgers) << "below " << ledgerLines(step).below << " above "
                                            << ledgerLines(step).above;
    EXPECT_EQ(ledgerSteps(step).size(), std::size_t(c.ledgers.below + c.ledgers.above));
    EXPECT_EQ(stemDown(step), c.down);
    // With a single note there is nothing earlier on the line, so the key signature alone decides
    // the sign.
    EXPECT_EQ(lineAccidentals(KeySignature(c.fifths), {note}), std::vector<Accidental>{c.alone});
}

constexpr Clef T = Clef::Treble;
constexpr Clef B = Clef::Bass;

INSTANTIATE_TEST_SUITE_P(KeysAndClefs, StaffNoteTest, testing::Values(
    NoteCase{0, T, "E4", 0, {}, false, Accidental::None},          // the treble bottom line
    NoteCase{0, T, "C4", -2, {1, 0}, false, Accidental::None},     // middle C on its ledger line
    NoteCase{0, T, "D4", -1, {}, false, Accidental::None},         // below the staff, no ledger
    NoteCase{0, T, "A4", 3, {}, false, Accidental::None},
    NoteCase{0, T, "B4", 4, {}, true, Accidental::None},           // the middle line turns the stem
    NoteCase{0, T, "G5", 9, {}, true, Accidental::None},
    NoteCase{0, T, "A5", 10, {0, 1}, true, Accidental::None},
    NoteCase{0, T, "C7", 19, {0, 5}, true, Accidental::None},      // the keyboard's top
    NoteCase{0, T, "E3", -7, {3, 0}, false, Accidental::None},     // the lowest the treble staff shows
    NoteCase{0, T, "G♯4", 2, {}, false, Accidental::Sharp},
    NoteCase{0, B, "G2", 0, {}, false, Accidental::None},          // the bass bottom line
    NoteCase{0, B, "C2", -4, {2, 0}, false, Accidental::None},
    NoteCase{0, B, "D3", 4, {}, true, Accidental::None},
    NoteCase{0, B, "C4", 10, {0, 1}, true, Accidental::None},
    NoteCase{1, T, "F♯5", 8, {}, true, Accidental::None},          // G major: in the signature
    NoteCase{1, T, "F4", 1, {}, false, Accidental::Natural},
    NoteCase{-3, B, "E♭3", 5, {}, true, Accidental::None},         // E♭ major in the bass
    NoteCase{-3, B, "E3", 5, {}, true, Accidental::Natural},
    NoteCase{-3, B, "G♭2", 0, {}, false, Accidental::Flat},
    NoteCase{7, T, "B♯3", -3, {1, 0}, false, Accidental::None},    // C♯ major: middle C as B♯
    NoteCase{7, B, "B3", 9, {}, true, Accidental::Natural},
    NoteCase{-7, T, "C♭5", 5, {}, true, Accidental::None},         // C♭ major: B4 as C♭
    NoteCase{-1, T, "B4", 4, {}, true, Accidental::Natural}));

struct LineCase {
    int fifths;
    const char* notes;
    std::vector<Accidental> signs;
};

class LineAccidentalsTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineAccidentalsTest, SignsHoldToTheEndOfTheLineAtTheirLetterAndOctave)
{
    const LineCase& c = GetParam();
    std::vector<SpelledNote> notes;
    // Names must be parted by exactly one space: this split keeps empty parts, and noteNamed can't
    // read an empty name.
    for (const QString& name : QString::fromUtf8(c.notes).split(QLatin1Char(' ')))
        notes.push_back(noteNamed(name));
    EXPECT_EQ(lineAccidentals(KeySignature(c.fifths), notes), c.signs) << c.notes;
}

constexpr Accidental None = Accidental::None;
constexpr Accidental Sharp = Accidental::Sharp;
constexpr Accidental Flat = Accidental::Flat;
constexpr Accidental Natural = Accidental::Natural;

// A sign is due when a note differs from what last held at its letter and octave. In three flats,
// A4 needs a natural, A♭4 then needs its flat back, while A♭3 is still covered by the signature.
INSTANTIATE_TEST_SUITE_P(Lines, LineAccidentalsTest, testing::Values(
    LineCase{0, "F♯4 G4 F♯4 F4", {Sharp, None, None, Natural}},
    LineCase{0, "F♯4 F♯5", {Sharp, Sharp}},                // another octave is another place
    LineCase{1, "F4 F4 F♯4", {Natural, None, Sharp}},       // the key's sharp, back after a natural
    LineCase{-3, "A4 A♭4 A♭3 E♭4", {Natural, Flat, None, None}},
    LineCase{7, "B♯3 B3 B3 B♯3", {None, Natural, None, Sharp}},
    LineCase{-7, "C♭5 D♭5 C5", {None, None, Natural}}));

struct SignatureCase {
    int fifths;
    Clef clef;
    const char* places;   // the notes the signs stand on, in the order written
};

class KeySignatureStepsTest : public testing::TestWithParam<SignatureCase> {};

TEST_P(KeySignatureStepsTest, SignsStandAtTheEngravedPlaces)
{
    const SignatureCase& c = GetParam();
    std::vector<int> expected;
    const QString places = QString::fromUtf8(c.places);
    // Empty parts are skipped so that a signature without signs expects no steps.
    for (const QString& name : places.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        expected.push_back(staffStep(noteNamed(name), c.clef));
    EXPECT_EQ(keySignatureSteps(KeySignature(c.fifths), c.clef), expected) << c.places;
}

// Bass places are the treble ones two octaves lower, which puts them two steps lower on the staff:
// F5 is step 8 in the treble, F3 step 6 in the bass.
INSTANTIATE_TEST_SUITE_P(Keys, KeySignatureStepsTest, testing::Values(
    SignatureCase{0, T, ""},
    SignatureCase{0, B, ""},
    SignatureCase{1, T, "F5"},
    SignatureCase{2, B, "F3 C3"},
    SignatureCase{4, T, "F5 C5 G5 D5"},
    SignatureCase{7, T, "F5 C5 G5 D5 A4 E5 B4"},
    SignatureCase{7, B, "F3 C3 G3 D3 A2 E3 B2"},
    SignatureCase{-1, B, "B2"},
    SignatureCase{-3, T, "B4 E5 A4"},
    SignatureCase{-7, T, "B4 E5 A4 D5 G4 C5 F4"},
    SignatureCase{-7, B, "B2 E3 A2 D3 G2 C3 F2"}));

TEST(SpelledWithTest, SpellsKeysAsThePicturesDo)
{
    const struct {
        int note;
        // Matters for black keys only: 71 stays B4 under flats and does not become C♭5.
        Spelling spelling;
        const char* written;
    } cases[] = {
        {60, Spelling::Sharps, "C4"}, {61, Spelling::Sharps, "C♯4"}, {61, Spelling::Flats, "D♭4"},
        {70, Spelling::Flats, "B♭4"}, {71, Spelling::Flats, "B4"}, {36, Spelling::Flats, "C2"},
        {95, Spelling::Sharps, "B6"}, {96, Spelling::Sharps, "C7"},
    };
    for (const auto& c : cases) {
        const SpelledNote got = spelledWith(c.note, c.spelling);
        EXPECT_EQ(got, noteNamed(QString::fromUtf8(c.written))) << c.note;
        // The spelling must lead back to the same key: D♭4 is 62 less one, 61.
        EXPECT_EQ(got.keyNumber(), c.note);
    }
}

} // namespace
} // namespace notara::engraving
