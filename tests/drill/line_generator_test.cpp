/*
 * Holds generateLine to a hand-written table of chapters: which notes a line may use, its staff,
 * spelling, clefs and length, and how often it steps, leaps, leaves the key or follows the
 * weights. The table drives two parameterised suites, one over all its rows and one over the
 * naturals rows; the plain tests name their own chapters. Lines come through lineOf, which packs
 * its arguments into the request. Each test seeds its own MersenneRandom with a fixed number, so
 * the statistics repeat from run to run.
 */
#include "drill/ReadingLine.h"
#include "core/Pitch.h"
#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

using namespace notara;
using namespace notara::drill;

namespace {

// What each chapter's lines may hold, written out apart from the picker's
// rules: its staff and its range of keys.
struct ChapterCase {
    Chapter chapter;
    StaffKind staff;
    // Both ends belong to the range: FourLineOctave, 96 to 96, is a chapter of one note.
    int lowest;
    int highest;
    bool inKeyOnly;     // the naturals chapters: in a key, its own notes only
};

// LineIntervals takes rows 1 to 3 by index as the naturals chapters, so a row inserted above them
// would move that suite onto other chapters.
constexpr ChapterCase Chapters[] = {
    {Chapter::AllNotes, StaffKind::Grand, 36, 96, false},
    {Chapter::TrebleNaturals, StaffKind::Treble, 52, 96, true},
    {Chapter::BassNaturals, StaffKind::Bass, 36, 67, true},
    {Chapter::BothNaturals, StaffKind::Grand, 36, 96, true},
    {Chapter::TrebleWithAccidentals, StaffKind::Treble, 52, 96, false},
    {Chapter::BassWithAccidentals, StaffKind::Bass, 36, 67, false},
    {Chapter::GreatOctave, StaffKind::Bass, 36, 47, false},
    {Chapter::SmallOctave, StaffKind::Bass, 48, 59, false},
    {Chapter::OneLineOctave, StaffKind::Treble, 60, 71, false},
    {Chapter::TwoLineOctave, StaffKind::Treble, 72, 83, false},
    {Chapter::ThreeLineOctave, StaffKind::Treble, 84, 95, false},
    {Chapter::FourLineOctave, StaffKind::Treble, 96, 96, false},
    {Chapter::WeakNotes, StaffKind::Grand, 36, 96, false},
};

constexpr int Keys[] = {-7, -3, -1, 0, 2, 6, 7};

std::string chapterName(const testing::TestParamInfo<ChapterCase>& info)
{
    return "chapter" + std::to_string(chapterCode(info.param.chapter));
}

// Ascending, because the result is compared with lineNotes as a whole vector, order included.
// TrebleNaturals in C major begins 52, 53, 55: 54 is F sharp and drops out.
std::vector<int> expectedNotes(const ChapterCase& c, KeySignature key)
{
    std::vector<int> notes;
    for (int note = c.lowest; note <= c.highest; ++note)
        if (!c.inKeyOnly || key.contains(note))
            notes.push_back(note);
    return notes;
}

// The weights go on as a plain pointer, so the array must outlive the call; null asks for an
// unweighted line.
ReadingLine lineOf(Chapter chapter, int fifths, RandomSource& random, int length = DefaultLineLength,
                   const std::array<int, KeyCount>* weights = nullptr)
{
    return generateLine({chapter, KeySignature(fifths), length, weights}, random);
}

} // namespace

class LineChapter : public testing::TestWithParam<ChapterCase> { };

TEST_P(LineChapter, NotesStaffAndAccidentalsAreTheChaptersOwn)
{
    const ChapterCase& c = GetParam();
    EXPECT_EQ(staffFor(c.chapter), c.staff);
    // The flag belongs to the chapter, not to its notes: FourLineOctave holds a single C and still
    // has to count as a chapter with accidentals.
    EXPECT_EQ(chapterHasAccidentals(c.chapter), !c.inKeyOnly);
    for (int fifths : Keys)
        EXPECT_EQ(lineNotes(c.chapter, KeySignature(fifths)), expectedNotes(c, KeySignature(fifths))) << fifths;
}

TEST_P(LineChapter, LinesStayInTheChapterAndAreWrittenByKeyAndStaff)
{
    const ChapterCase& c = GetParam();
    MersenneRandom random(4711u + static_cast<unsigned>(chapterCode(c.chapter)));
    for (int fifths : Keys) {
        const KeySignature key(fifths);
        // The test above ties lineNotes to the table, so it can serve as the reference here;
        // binary_search relies on its ascending order.
        const std::vector<int> allowed = lineNotes(c.chapter, key);
        for (int length : LineLengths) {
            for (int i = 0; i < 60; ++i) {
                const ReadingLine line = lineOf(c.chapter, fifths, random, length);
                ASSERT_EQ(static_cast<int>(line.notes.size()), length);
                EXPECT_EQ(line.key, key);
                EXPECT_EQ(line.staff, c.staff);
                for (const LineNote& n : line.notes) {
                    SCOPED_TRACE(testing::Message() << "key " << fifths << " note " << n.note);
                    ASSERT_TRUE(std::binary_search(allowed.begin(), allowed.end(), n.note));
                    EXPECT_EQ(n.written, key.spell(n.note));
                    // A grand staff changes clef at middle C, 59 being bass and 60 treble. The
                    // single staves keep one clef throughout, so a bass chapter writes even 67 in
                    // the bass clef.
                    const bool bass = c.staff == StaffKind::Bass || (c.staff == StaffKind::Grand && n.note < 60);
                    EXPECT_EQ(n.clef, bass ? Clef::Bass : Clef::Treble);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, LineChapter, testing::ValuesIn(Chapters), chapterName);

// A line must come even when the chapter has no note of the key, as in C flat major, which lacks
// the C at 96, and when there is no other note to move to.
TEST(LineGenerator, AOneNoteChapterGivesALineOfThatNote)
{
    MersenneRandom random(3);
    for (int fifths : Keys) {
        const ReadingLine line = lineOf(Chapter::FourLineOctave, fifths, random, 12);
        for (const LineNote& n : line.notes)
            EXPECT_EQ(n.note, 96) << fifths;
    }
}

TEST(LineGenerator, LengthsOutsideTheChoiceAreTheDefault)
{
    MersenneRandom random(9);
    // Lengths are not rounded to the nearest choice: 13 gives the default rather than 12.
    for (int length : {-4, 0, 1, 5, 13, 1 << 30})
        EXPECT_EQ(lineOf(Chapter::AllNotes, 0, random, length).notes.size(), std::size_t(DefaultLineLength))
            << length;
}

// Measured over the scale notes a naturals chapter has in C major, where a
// step of the list is a step of the scale.
class LineIntervals : public testing::TestWithParam<ChapterCase> { };

TEST_P(LineIntervals, FollowTheMixOfStepsThirdsAndLeaps)
{
    const ChapterCase& c = GetParam();
    const std::vector<int> scale = lineNotes(c.chapter, KeySignature());
    // Index in the scale list, exact because the notes drawn are in it. From 52 to 55 is two
    // places (52, 53, 55), hence a third, though three semitones apart.
    const auto positionOf = [&](int note) {
        return static_cast<int>(std::lower_bound(scale.begin(), scale.end(), note) - scale.begin());
    };
    MersenneRandom random(2024u);
    std::map<int, int> bySize;
    int moves = 0;
    int upward = 0;
    int startsOffMiddle = 0;
    for (int i = 0; i < 2000; ++i) {
        const ReadingLine line = lineOf(c.chapter, 0, random);
        const int middle = (static_cast<int>(scale.size()) - 1) / 2;
        // A start may lie up to a sixth of the list from its middle. BassNaturals has 19 notes, so
        // the middle is position 9 and positions 6 to 12 (notes 47 to 57) pass.
        startsOffMiddle += std::abs(positionOf(line.notes.front().note) - middle) > static_cast<int>(scale.size()) / 6;
        for (std::size_t k = 1; k < line.notes.size(); ++k) {
            const int move = positionOf(line.notes[k].note) - positionOf(line.notes[k - 1].note);
            ++bySize[std::abs(move)];
            upward += move > 0;
            ++moves;
        }
    }
    EXPECT_EQ(bySize.count(0), 0u);
    // Seven places in a seven-note scale make an octave; upper_bound(7) finds the first larger
    // size, so end means there was none.
    EXPECT_EQ(bySize.upper_bound(7), bySize.end()) << "no move beyond an octave";
    const double steps = double(bySize[1]) / moves;
    const double thirds = double(bySize[2]) / moves;
    // With repeats and moves past an octave ruled out above, the remainder is the moves of three
    // to seven places.
    const double leaps = 1.0 - steps - thirds;
    EXPECT_NEAR(steps, 0.60, 0.03);
    EXPECT_NEAR(thirds, 0.25, 0.03);
    EXPECT_NEAR(leaps, 0.15, 0.03);
    EXPECT_NEAR(double(upward) / moves, 0.5, 0.05);
    EXPECT_EQ(startsOffMiddle, 0);
}

INSTANTIATE_TEST_SUITE_P(NaturalsInC, LineIntervals,
                         testing::Values(Chapters[1], Chapters[2], Chapters[3]), chapterName);

TEST(LineGenerator, ChaptersWithAccidentalsLeaveTheKeyAboutOneNoteInEight)
{
    struct Case {
        Chapter chapter;
        int fifths;
    };
    for (const Case c : {Case{Chapter::AllNotes, 0}, Case{Chapter::TrebleWithAccidentals, -3},
                         Case{Chapter::OneLineOctave, 2}}) {
        SCOPED_TRACE(chapterCode(c.chapter));
        MersenneRandom random(77u);
        int notes = 0;
        int offKey = 0;
        for (int i = 0; i < 2000; ++i) {
            // Looping over a member of the temporary line is sound because binding it to the
            // loop's reference keeps the whole line alive.
            for (const LineNote& n : lineOf(c.chapter, c.fifths, random).notes) {
                ++notes;
                offKey += !KeySignature(c.fifths).contains(n.note);
            }
        }
        EXPECT_NEAR(double(offKey) / notes, 1.0 / 8, 0.025);
    }
}

// One note twenty times as heavy as the rest comes clearly more often, a
// black key (met only off the scale) as well as a white one.
TEST(LineGenerator, WeightsBringTheHeavyNoteMoreOften)
{
    for (int heavy : {64, 61, 40, 90}) {
        SCOPED_TRACE(heavy);
        std::array<int, KeyCount> weights;
        weights.fill(1);
        weights[heavy - LowestNote] = 20;
        const auto count = [heavy](const std::array<int, KeyCount>* w) {
            // Reseeded on each call, so the weighted and unweighted counts start from the same
            // random state.
            MersenneRandom random(1234u);
            int times = 0;
            for (int i = 0; i < 2000; ++i)
                for (const LineNote& n : lineOf(Chapter::WeakNotes, 0, random, 8, w).notes)
                    times += n.note == heavy;
            return times;
        };
        const int without = count(nullptr);
        const int with = count(&weights);
        // The floor of 50 keeps a rare note from passing on a handful of hits: 20 without weights
        // still demands more than 100 with them, while 300 demands more than 600.
        EXPECT_GT(with, 2 * std::max(without, 50)) << without << " without, " << with << " with";
    }
}

// Weights come from the history: nothing, negative or huge ones still give
// lines in the chapter.
TEST(LineGenerator, UnusableWeightsStillGiveLines)
{
    std::array<int, KeyCount> zero{};
    std::array<int, KeyCount> negative;
    negative.fill(-5);
    // Two of these added together already overflow an int.
    std::array<int, KeyCount> huge;
    huge.fill(std::numeric_limits<int>::max());
    MersenneRandom random(5);
    for (const auto* weights : {&zero, &negative, &huge}) {
        for (int i = 0; i < 200; ++i) {
            const ReadingLine line = lineOf(Chapter::WeakNotes, 1, random, 12, weights);
            ASSERT_EQ(line.notes.size(), 12u);
            for (const LineNote& n : line.notes)
                ASSERT_TRUE(isKeyboardNote(n.note));
        }
    }
}
