/*
 * Draws large samples from pickTarget and holds them against chapterAccepts and hand-counted
 * totals. The unit of chance is a pair of picture style and note, each accepted pair being equally
 * likely. A note shown in four styles therefore comes twice as often as one shown in two. draw
 * tallies the same picks by picture and by note: the chapter suite tests the first tally for
 * completeness and evenness, and the ratio test reads the second through meanCount.
 */
#include "drill/NotePicker.h"
#include "core/Pitch.h"
#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace notara;
using namespace notara::drill;

namespace {

// The chi-square value that a uniform sample over k categories exceeds with
// probability 0.001 (Wilson-Hilferty).
double chiSquareBound(int categories)
{
    // Needs at least two categories, since one leaves df at zero and divides by it. For 48
    // categories the bound comes to about 82.8.
    const double df = categories - 1;
    const double z = 3.0902;
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1.0 - a + z * std::sqrt(a), 3);
}

// Pictures and notes that were never drawn have no entry at all, so a map's size is the number of
// different ones seen.
struct Sample {
    std::map<int, int> perPicture;
    std::map<int, int> perNote;
};

// Pictures are counted by their stored number.
Sample draw(Chapter chapter, int picks)
{
    MersenneRandom random(20261215u + static_cast<unsigned>(chapterCode(chapter)));
    Sample sample;
    for (int i = 0; i < picks; ++i) {
        const NotePicture t = pickTarget(chapter, random);
        ++sample.perPicture[t.storedNumber()];
        ++sample.perNote[t.note];
    }
    return sample;
}

// Averages over the notes that were drawn, both ends included. Skipping absent ones matters in the
// naturals chapters, where black keys would otherwise pull the mean down; a range with no drawn
// note gives 0.
double meanCount(const Sample& s, int from, int to)
{
    double sum = 0;
    int notes = 0;
    for (int note = from; note <= to; ++note) {
        if (auto it = s.perNote.find(note); it != s.perNote.end()) {
            sum += it->second;
            ++notes;
        }
    }
    return notes ? sum / notes : 0;
}

} // namespace

struct ChapterCase {
    Chapter chapter;
    // Styles times notes, summed. TrebleNaturals has 10 white keys from 52 to 67 in two styles and
    // 17 from 69 to 96 in four: 20 + 68 = 88.
    int acceptedPairs;
};

class PickerChapter : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(PickerChapter, YieldsExactlyTheAcceptedPairsUniformly)
{
    const auto [chapter, acceptedPairs] = GetParam();
    // An average of 200 picks a pair makes it practically impossible for an accepted one to be
    // missed by chance.
    const int picks = acceptedPairs * 200;
    const Sample sample = draw(chapter, picks);

    // Exactly the chapter's pairs come, and every one of them does.
    int expectedPairs = 0;
    for (int style = 0; style < PictureStyleCount; ++style) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            const NotePicture picture{static_cast<PictureStyle>(style), note};
            const bool accepted = chapterAccepts(chapter, picture);
            expectedPairs += accepted;
            // Checked in both directions: an accepted picture must have been drawn and a refused
            // one must not.
            EXPECT_EQ(sample.perPicture.count(picture.storedNumber()) == 1, accepted) << picture.storedNumber();
        }
    }
    EXPECT_EQ(expectedPairs, acceptedPairs);
    // Catches a picture drawn from outside the styles and notes the loops walk through.
    EXPECT_EQ(static_cast<int>(sample.perPicture.size()), acceptedPairs);

    // Each accepted pair is equally likely.
    if (acceptedPairs > 1) {
        const double expected = double(picks) / acceptedPairs;
        double chi = 0;
        // Visits drawn pairs alone, which is enough because the checks above require every
        // accepted pair to be among them.
        for (const auto& [picture, count] : sample.perPicture)
            chi += (count - expected) * (count - expected) / expected;
        EXPECT_LT(chi, chiSquareBound(acceptedPairs));
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, PickerChapter,
                         ::testing::Values(ChapterCase{Chapter::AllNotes, 244},
                                           ChapterCase{Chapter::TrebleNaturals, 88},
                                           ChapterCase{Chapter::BassNaturals, 56},
                                           ChapterCase{Chapter::BothNaturals, 144},
                                           ChapterCase{Chapter::TrebleWithAccidentals, 148},
                                           ChapterCase{Chapter::BassWithAccidentals, 96},
                                           ChapterCase{Chapter::GreatOctave, 48},
                                           ChapterCase{Chapter::SmallOctave, 48},
                                           ChapterCase{Chapter::OneLineOctave, 48},
                                           ChapterCase{Chapter::TwoLineOctave, 48},
                                           ChapterCase{Chapter::ThreeLineOctave, 48},
                                           ChapterCase{Chapter::FourLineOctave, 4}),
                         [](const auto& info) { return "chapter" + std::to_string(chapterCode(info.param.chapter)); });

TEST(Picker, NotesThatMoreStylesAcceptComeTwiceAsOften)
{
    struct Case {
        Chapter chapter;
        int lowFrom, lowTo, highFrom, highTo; // the "high" range is twice as likely
    };
    const Case cases[] = {
        {Chapter::TrebleNaturals, 52, 67, 69, 96},
        {Chapter::TrebleWithAccidentals, 52, 67, 68, 96},
        {Chapter::BassNaturals, 52, 67, 36, 51},
        {Chapter::BassWithAccidentals, 52, 67, 36, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(chapterCode(c.chapter));
        const Sample sample = draw(c.chapter, 60000);
        // Means per note make ranges of different width comparable. For TrebleNaturals, 60000
        // picks over 88 pairs are about 682 a pair, so some 1364 for a low note and 2727 for a
        // high one.
        const double ratio = meanCount(sample, c.highFrom, c.highTo) / meanCount(sample, c.lowFrom, c.lowTo);
        EXPECT_NEAR(ratio, 2.0, 0.1);
    }
}

TEST(Picker, NamedCasesOfTheChapterTable)
{
    const Sample c16 = draw(Chapter::FourLineOctave, 400);
    EXPECT_EQ(c16.perNote.size(), 1u);
    EXPECT_EQ(c16.perNote.count(96), 1u);
    EXPECT_EQ(std::set<int>({196, 296, 396, 496}).size(), c16.perPicture.size());

    using enum PictureStyle;
    EXPECT_FALSE(chapterAccepts(Chapter::TrebleNaturals, {SharpsHighSplit, 52}));
    EXPECT_TRUE(chapterAccepts(Chapter::TrebleNaturals, {SharpsLowSplit, 52}));
    EXPECT_TRUE(chapterAccepts(Chapter::TrebleNaturals, {FlatsLowSplit, 52}));
    EXPECT_TRUE(chapterAccepts(Chapter::TrebleWithAccidentals, {SharpsLowSplit, 54}));
    EXPECT_FALSE(chapterAccepts(Chapter::TrebleWithAccidentals, {SharpsHighSplit, 54}));
    for (PictureStyle style : {SharpsLowSplit, FlatsLowSplit, SharpsHighSplit, FlatsHighSplit})
        EXPECT_TRUE(chapterAccepts(Chapter::BothNaturals, {style, 60}));
    EXPECT_FALSE(chapterAccepts(Chapter::BothNaturals, {SharpsLowSplit, 61}));
}

// The weak notes are drawn from the history; asked of the picker, the choice
// draws as the all-notes chapter does.
TEST(Picker, TheWeakNoteChoiceDrawsAsAllNotes)
{
    // Equal seeds make the two sequences comparable pick by pick. The chapters must also use up
    // the same amount of randomness per pick, or the generators would drift apart.
    MersenneRandom weak(7);
    MersenneRandom all(7);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(pickTarget(Chapter::WeakNotes, weak), pickTarget(Chapter::AllNotes, all));
}
