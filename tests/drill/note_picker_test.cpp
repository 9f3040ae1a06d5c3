#include "drill/NotePicker.h"
#include "drill/Pitch.h"
#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace notara::drill;

namespace {

// The chi-square value that a uniform sample over k categories exceeds with
// probability 0.001 (Wilson-Hilferty).
double chiSquareBound(int categories)
{
    const double df = categories - 1;
    const double z = 3.0902;
    const double a = 2.0 / (9.0 * df);
    return df * std::pow(1.0 - a + z * std::sqrt(a), 3);
}

struct Sample {
    std::map<int, int> perPicture;
    std::map<int, int> perNote;
};

Sample draw(int chapter, int picks)
{
    MersenneRandom random(20261215u + static_cast<unsigned>(chapter));
    Sample sample;
    for (int i = 0; i < picks; ++i) {
        const Target t = pickTarget(chapter, random);
        EXPECT_EQ(noteOfPicture(t.picture), t.note);
        ++sample.perPicture[t.picture];
        ++sample.perNote[t.note];
    }
    return sample;
}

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
    int chapter;
    int acceptedPairs;
};

class PickerChapter : public ::testing::TestWithParam<ChapterCase> { };

TEST_P(PickerChapter, YieldsExactlyTheAcceptedPairsUniformly)
{
    const auto [chapter, acceptedPairs] = GetParam();
    const int picks = acceptedPairs * 200;
    const Sample sample = draw(chapter, picks);

    // Exactly the chapter's pairs come, and every one of them does.
    int expectedPairs = 0;
    for (int style = 1; style <= 4; ++style) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            const int picture = pictureNumber(style, note);
            const bool accepted = chapterAccepts(chapter, note, picture);
            expectedPairs += accepted;
            EXPECT_EQ(sample.perPicture.count(picture) == 1, accepted) << picture;
        }
    }
    EXPECT_EQ(expectedPairs, acceptedPairs);
    EXPECT_EQ(static_cast<int>(sample.perPicture.size()), acceptedPairs);

    // Each accepted pair is equally likely.
    if (acceptedPairs > 1) {
        const double expected = double(picks) / acceptedPairs;
        double chi = 0;
        for (const auto& [picture, count] : sample.perPicture)
            chi += (count - expected) * (count - expected) / expected;
        EXPECT_LT(chi, chiSquareBound(acceptedPairs));
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, PickerChapter,
                         ::testing::Values(ChapterCase{0, 244}, ChapterCase{1, 88}, ChapterCase{2, 56},
                                           ChapterCase{3, 144}, ChapterCase{4, 148}, ChapterCase{5, 96},
                                           ChapterCase{11, 48}, ChapterCase{12, 48}, ChapterCase{13, 48},
                                           ChapterCase{14, 48}, ChapterCase{15, 48}, ChapterCase{16, 4}),
                         [](const auto& info) { return "chapter" + std::to_string(info.param.chapter); });

TEST(Picker, NotesThatMoreStylesAcceptComeTwiceAsOften)
{
    struct Case {
        int chapter;
        int lowFrom, lowTo, highFrom, highTo; // the "high" range is twice as likely
    };
    const Case cases[] = {
        {1, 52, 67, 69, 96},
        {4, 52, 67, 68, 96},
        {2, 52, 67, 36, 51},
        {5, 52, 67, 36, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        const Sample sample = draw(c.chapter, 60000);
        const double ratio = meanCount(sample, c.highFrom, c.highTo) / meanCount(sample, c.lowFrom, c.lowTo);
        EXPECT_NEAR(ratio, 2.0, 0.1);
    }
}

TEST(Picker, NamedCasesOfTheChapterTable)
{
    const Sample c16 = draw(16, 400);
    EXPECT_EQ(c16.perNote.size(), 1u);
    EXPECT_EQ(c16.perNote.count(96), 1u);
    EXPECT_EQ(std::set<int>({196, 296, 396, 496}).size(), c16.perPicture.size());

    EXPECT_FALSE(chapterAccepts(1, 52, 352));
    EXPECT_TRUE(chapterAccepts(1, 52, 152));
    EXPECT_TRUE(chapterAccepts(1, 52, 252));
    EXPECT_TRUE(chapterAccepts(4, 54, 154));
    EXPECT_FALSE(chapterAccepts(4, 54, 354));
    for (int picture : {160, 260, 360, 460})
        EXPECT_TRUE(chapterAccepts(3, 60, picture));
    EXPECT_FALSE(chapterAccepts(3, 61, 161));
}

TEST(Picker, CodeOutsideTheTableIsDrawnAsChapterZero)
{
    for (int chapter : {-1, 6, 10, 17, 1000}) {
        EXPECT_FALSE(isChapter(chapter));
        MersenneRandom random(7);
        const Target t = pickTarget(chapter, random);
        EXPECT_TRUE(isKeyboardNote(t.note));
        EXPECT_GE(t.picture / 100, 1);
        EXPECT_LE(t.picture / 100, 4);
    }
}
