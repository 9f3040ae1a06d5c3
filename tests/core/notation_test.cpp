#include "core/Notation.h"

#include <gtest/gtest.h>

namespace notara {
namespace {

struct SpellCase {
    int fifths;
    int note;
    SpelledNote written;
};

class SpellTest : public testing::TestWithParam<SpellCase> {};

TEST_P(SpellTest, WritesTheNoteAsTheKeyDoes)
{
    const SpellCase& c = GetParam();
    const SpelledNote got = KeySignature(c.fifths).spell(c.note);
    EXPECT_EQ(got, c.written) << "key " << c.fifths << " note " << c.note << ": letter " << got.letter
                              << " alter " << got.alter << " octave " << got.octave;
    EXPECT_EQ(got.keyNumber(), c.note);
}

TEST(SpelledNoteTest, NamesLetterSignAndOctave)
{
    EXPECT_EQ((SpelledNote{0, 0, 4}).name(), QStringLiteral("C4"));
    EXPECT_EQ((SpelledNote{2, -1, 4}).name(), QString::fromUtf8("E♭4"));
    EXPECT_EQ((SpelledNote{6, 1, 3}).name(), QString::fromUtf8("B♯3"));
}

INSTANTIATE_TEST_SUITE_P(Keys, SpellTest, testing::Values(
    SpellCase{0, 60, {0, 0, 4}},     // C4 in C major
    SpellCase{0, 61, {0, 1, 4}},     // C♯4: C major takes sharps
    SpellCase{1, 66, {3, 1, 4}},     // F♯4 in G major
    SpellCase{1, 65, {3, 0, 4}},     // F4 in G major: a natural
    SpellCase{-3, 63, {2, -1, 4}},   // E♭4 in E♭ major
    SpellCase{-3, 64, {2, 0, 4}},    // E4 in E♭ major: a natural
    SpellCase{-3, 66, {4, -1, 4}},   // G♭4 off the key: a flat key lowers
    SpellCase{6, 65, {2, 1, 4}},     // E♯4 in F♯ major
    SpellCase{7, 60, {6, 1, 3}},     // B♯3 in C♯ major is middle C
    SpellCase{-7, 71, {0, -1, 5}},   // C♭5 in C♭ major is B4
    SpellCase{-7, 64, {3, -1, 4}},   // F♭4
    SpellCase{2, 36, {0, 0, 2}},     // the keyboard's ends
    SpellCase{-2, 96, {0, 0, 7}}));

TEST(KeySignatureTest, SignatureAltersItsLettersInOrder)
{
    const struct {
        int fifths;
        const char* altered; // letters with their alteration, in the order written
    } cases[] = {
        {0, ""}, {1, "F+"}, {2, "F+C+"}, {7, "F+C+G+D+A+E+B+"},
        {-1, "B-"}, {-3, "B-E-A-"}, {-7, "B-E-A-D-G-C-F-"},
    };
    for (const auto& c : cases) {
        const KeySignature key(c.fifths);
        std::string got;
        const auto letters = key.signatureLetters();
        for (int i = 0; i < std::abs(c.fifths); ++i) {
            got += "CDEFGAB"[letters[i]];
            got += key.alterationOf(letters[i]) > 0 ? '+' : '-';
        }
        EXPECT_EQ(got, c.altered) << c.fifths;
        int altered = 0;
        for (int letter = 0; letter < 7; ++letter)
            altered += key.alterationOf(letter) != 0;
        EXPECT_EQ(altered, std::abs(c.fifths)) << c.fifths;
    }
}

TEST(KeySignatureTest, EveryKeyHasSevenScaleNotesFromItsTonic)
{
    const char* names[] = {"C♭", "G♭", "D♭", "A♭", "E♭", "B♭", "F", "C", "G", "D", "A", "E", "B", "F♯", "C♯"};
    for (int fifths = -7; fifths <= 7; ++fifths) {
        const KeySignature key(fifths);
        EXPECT_EQ(key.tonicName(), QString::fromUtf8(names[fifths + 7]));
        int inKey = 0;
        for (int note = 60; note < 72; ++note)
            inKey += key.contains(note);
        EXPECT_EQ(inKey, 7) << fifths;
        EXPECT_EQ(key.scale()[0], key.tonic());
    }
}

TEST(KeySignatureTest, AStoredKeyOutOfRangeIsClamped)
{
    EXPECT_EQ(KeySignature(99).fifths(), 7);
    EXPECT_EQ(KeySignature(-99).fifths(), -7);
}

} // namespace
} // namespace notara
