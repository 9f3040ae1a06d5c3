// The line after a run and the note names it uses.
#include "progress/NoteName.h"
#include "progress/RunSummary.h"

#include <gtest/gtest.h>

using namespace notara;
using namespace notara::progress;
using notara::drill::NotePicture;
using notara::drill::PictureStyle;

namespace {

// Compares the text shown after a run, and the note names in it, with complete expected strings.
// Answers and earlier runs are built by hand, and one fixed ten-answer run is set against several
// histories, so a difference between those texts comes from the history alone.
AnswerRecord turn(int note, AnswerOutcome outcome, int responseMs,
                  PictureStyle style = PictureStyle::SharpsLowSplit)
{
    AnswerRecord answer;
    answer.note = note;
    answer.picture = {style, note};
    answer.outcome = outcome;
    answer.responseMs = responseMs;
    return answer;
}

RunPoint earlier(int right, int wrong, int medianMs)
{
    RunPoint point;
    point.right = right;
    point.wrong = wrong;
    point.medianMs = medianMs;
    return point;
}

// Eight right, mostly at 1 s; 61, shown with a flat, answered wrong once and
// let run out once.
std::vector<AnswerRecord> eightyPercentRun()
{
    // Eight of ten gives 80 only if the timed-out answer counts against the score; without it, 8
    // of 9 would give 89. Sorted, the fifth and sixth times are both 1000 ms, hence a median of
    // 1.0 s.
    std::vector<AnswerRecord> run(6, turn(60, AnswerOutcome::Right, 1000));
    run.push_back(turn(61, AnswerOutcome::Right, 1500, PictureStyle::FlatsLowSplit));
    run.push_back(turn(40, AnswerOutcome::Right, 1200));
    run.push_back(turn(61, AnswerOutcome::Wrong, 2000, PictureStyle::FlatsLowSplit));
    run.push_back(turn(61, AnswerOutcome::TimeOut, 4000, PictureStyle::FlatsLowSplit));
    return run;
}

} // namespace

TEST(NoteName, NamesInScientificPitchAsThePictureSpelledIt)
{
    // With picture number 0 a black key is expected as a sharp: 70 becomes A♯4, but B♭4 with 470.
    const std::tuple<int, int, const char*> cases[] = {
        {60, 0, "C4"}, {36, 136, "C2"}, {96, 496, "C7"}, {59, 159, "B3"},
        {61, 161, "C♯4"}, {61, 261, "D♭4"}, {61, 361, "C♯4"}, {70, 470, "B♭4"}, {70, 0, "A♯4"},
    };
    for (const auto& [note, picture, name] : cases)
        EXPECT_EQ(noteName(note, NotePicture::fromStoredNumber(picture)).toStdString(), name) << note << " " << picture;
}

TEST(RunSummary, ComparesTheRunWithTheLearnersMedianAndNamesItsWeakestNote)
{
    struct Case {
        const char* name;
        std::vector<RunPoint> history;
        const char* expected;
    };
    // The usual score is a median: 60, 70 and 95 give 70, not the mean of 75. Of two earlier runs
    // the lower value is expected: 85 and 0.8 s.
    const Case cases[] = {
        {"first run", {}, "本次 80 分，答题用时中位 1.0 秒；最弱：D♭4"},
        {"better than usual", {earlier(60, 40, 1500), earlier(70, 30, 1400), earlier(95, 5, 900)},
         "本次 80 分，高于你平时的 70 分；用时中位 1.0 秒（平时 1.4 秒）；最弱：D♭4"},
        {"worse than usual", {earlier(90, 10, 800), earlier(85, 15, 900)},
         "本次 80 分，低于你平时的 85 分；用时中位 1.0 秒（平时 0.8 秒）；最弱：D♭4"},
        {"as usual", {earlier(80, 20, 1000)}, "本次 80 分，与你平时持平；用时中位 1.0 秒（平时 1.0 秒）；最弱：D♭4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runSummary(eightyPercentRun(), c.history).toStdString(), c.expected) << c.name;
}

TEST(RunSummary, AtEqualMistakesTheSlowerNoteIsTheWeakest)
{
    const std::vector<AnswerRecord> run = {
        turn(50, AnswerOutcome::Wrong, 1000), turn(52, AnswerOutcome::Wrong, 3000),
        turn(55, AnswerOutcome::Right, 500), turn(57, AnswerOutcome::Right, 5000),
    };
    // Note 57 is the slowest but was right, so time decides only between 50 and 52, wrong once
    // each.
    EXPECT_TRUE(runSummary(run, {}).endsWith(QStringLiteral("最弱：E3")));
    // A run without answers gives no text, even when there is a history.
    EXPECT_TRUE(runSummary({}, {earlier(1, 1, 1)}).isEmpty());
}
