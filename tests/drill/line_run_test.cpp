/*
 * Drives LineRun through its public calls and compares its state with the events it reports. The
 * LineRunTest fixture holds the run, a clock that moves just when a test adds to it, and an
 * observer that logs the callbacks by name in one ordered list and keeps their values in typed
 * lists, so order and content can be checked apart. Keys are mostly pressed through playRight and
 * playWrong, which read the wanted note from the run itself and therefore need a started one. The
 * parameterised fixtures extend LineRunTest with key sequences, read-ahead depths and the two ways
 * a minute test can end.
 */
#include "drill/LineRun.h"
#include "drill/RandomSource.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace notara;
using namespace notara::drill;

namespace {

class RecordingObserver final : public LineObserver {
public:
    void sessionStarted(LineMode, Chapter) override { calls.push_back("started"); }
    void lineShown(const ReadingLine& line) override
    {
        calls.push_back("shown");
        // Kept as a copy, since the run moves on to further lines while the tests still look at
        // earlier ones.
        lines.push_back(line);
    }
    void notePlayed(const LinePlay& play) override
    {
        calls.push_back(play.right ? "right" : "wrong");
        plays.push_back(play);
    }
    void lineFinished(const LineResult& result) override
    {
        calls.push_back("finished");
        results.push_back(result);
    }
    void testFinished(const TestResult& result) override
    {
        calls.push_back("test");
        tests.push_back(result);
    }
    // The flag goes into the logged name, so a comparison of call lists also checks whether the
    // session counted as complete.
    void sessionStopped(bool completed) override { calls.push_back(completed ? "stopped complete" : "stopped"); }

    std::vector<std::string> calls;
    std::vector<ReadingLine> lines;
    std::vector<LinePlay> plays;
    std::vector<LineResult> results;
    std::vector<TestResult> tests;
};

// A run on a fake clock in C major, lines of eight unless a test says.
class LineRunTest : public testing::Test {
protected:
    LineRunTest()
    {
        run.setObserver(&observer);
        run.setOnChange([this] { ++changes; });
    }

    // Valid just while a line is shown and the cursor is on one of its notes, as it indexes
    // without a check.
    int target() const { return run.line().notes[run.cursor()].note; }
    void playRight(qint64 after = 100)
    {
        // The clock moves before the key, which makes the argument the time since the previous
        // event.
        now += after;
        run.play(target(), AnswerInput::Midi);
    }
    void playWrong(qint64 after = 100)
    {
        now += after;
        // A semitone above the target is wrong but still on the keyboard, except at the top key
        // 96, where 95 is used instead. The input differs from playRight's so that a test can tell
        // whether it is passed through.
        run.play(target() == 96 ? 95 : target() + 1, AnswerInput::Mouse);
    }

    // Starting above zero makes a clock reading mistaken for an elapsed time show up as a wrong
    // number.
    qint64 now = 1000;
    FixedSeedRandom random{42};
    // Declared after random because members are built in this order and the run is handed the
    // generator. The lambda reads now at each call, so later additions reach the run.
    LineRun run{random, [this] { return now; }};
    RecordingObserver observer;
    int changes = 0;
};

// Taking const char* makes a braced pair two names; a string constructor could read such a pair as
// the two ends of one range.
std::vector<std::string> calls(std::initializer_list<const char*> names)
{
    return {names.begin(), names.end()};
}

} // namespace

struct PlayCase {
    const char* name;
    const char* plays;               // R a right key at the cursor, W a wrong one
    std::vector<NoteMark> marks;     // of the first notes
    int cursor;
};

// WithParamInterface rather than TestWithParam, because LineRunTest already derives from
// testing::Test and a second such base would be ambiguous.
class LinePlays : public LineRunTest, public testing::WithParamInterface<PlayCase> { };

TEST_P(LinePlays, MarkTheNotesAndMoveTheCursor)
{
    const PlayCase& c = GetParam();
    run.start(LineMode::Lines);
    std::vector<std::string> expected = calls({"started", "shown"});
    // Each key waits 100 ms longer than the one before, so the gaps are distinct. In WR the right
    // key must report 200, not 300: time counts from the last key, even a wrong one.
    qint64 gap = 100;
    for (const char* p = c.plays; *p; ++p, gap += 100) {
        // Read before the key is pressed, since a right key moves the cursor on.
        const int position = run.cursor();
        const int note = target();
        if (*p == 'R')
            playRight(gap);
        else
            playWrong(gap);
        expected.push_back(*p == 'R' ? "right" : "wrong");
        const LinePlay& play = observer.plays.back();
        EXPECT_EQ(play.position, position);
        EXPECT_EQ(play.target, note);
        EXPECT_EQ(play.right, *p == 'R');
        EXPECT_EQ(play.msFromPrevious, gap);
        EXPECT_EQ(play.mode, LineMode::Lines);
        EXPECT_EQ(play.input, *p == 'R' ? AnswerInput::Midi : AnswerInput::Mouse);
    }
    for (std::size_t i = 0; i < c.marks.size(); ++i)
        EXPECT_EQ(run.mark(static_cast<int>(i)), c.marks[i]) << i;
    // The first note past the listed marks must be untouched.
    EXPECT_EQ(run.mark(static_cast<int>(c.marks.size())), NoteMark::Unplayed);
    EXPECT_EQ(run.cursor(), c.cursor);
    EXPECT_EQ(observer.calls, expected);
    // One change for the start and one for each key, wrong ones included: WWR makes four.
    EXPECT_EQ(changes, 1 + static_cast<int>(std::strlen(c.plays)));
}

using enum NoteMark;
// A wrong key leaves the cursor in place however often it comes, and a later right key makes the
// note Corrected, never Right. No sequence reaches the end of the eight notes, so no finished
// event enters the expected calls.
INSTANTIATE_TEST_SUITE_P(Sequences, LinePlays, testing::Values(
    PlayCase{"right", "R", {Right}, 1},
    PlayCase{"wrongThenRight", "WR", {Corrected}, 1},
    PlayCase{"wrongTwice", "WW", {Wrong}, 0},
    PlayCase{"wrongTwiceThenRight", "WWR", {Corrected}, 1},
    PlayCase{"rightWrongRight", "RWR", {Right, Corrected}, 2},
    PlayCase{"threeRight", "RRR", {Right, Right, Right}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineRunTest, TheLastNoteFinishesTheLineAndTheNextShowsAtOnce)
{
    run.setLength(4);
    run.start(LineMode::Lines);
    const ReadingLine first = run.line();
    ASSERT_EQ(first.notes.size(), 4u);
    // The wait before the first key counts: 500 + 1000 + 1500 + 500 + 1500 ms make the 5000
    // expected below. Four notes in five seconds are 48 a minute, and with the first one missed
    // the accuracy is 3 of 4.
    playWrong(500);
    playRight(1000);
    playRight(1500);
    playRight(500);
    playRight(1500);

    ASSERT_EQ(observer.results.size(), 1u);
    const LineResult& result = observer.results[0];
    EXPECT_EQ(result.notes, 4);
    EXPECT_EQ(result.rightFirstTime, 3);
    EXPECT_EQ(result.durationMs, 5000);
    EXPECT_DOUBLE_EQ(result.notesPerMinute(), 48.0);
    EXPECT_DOUBLE_EQ(result.accuracy(), 0.75);
    ASSERT_TRUE(run.lastResult());
    EXPECT_EQ(run.lastResult()->durationMs, 5000);

    // The last right key reports the play, then the finished line, then the new one, all within
    // the same call.
    EXPECT_EQ(observer.calls, calls({"started", "shown", "wrong", "right", "right", "right", "right", "finished",
                                     "shown"}));
    EXPECT_EQ(run.cursor(), 0);
    EXPECT_EQ(run.mark(0), NoteMark::Unplayed);
    EXPECT_EQ(observer.lines.back().notes, run.line().notes);
    // The next line's first key is timed from that line's showing.
    playRight(700);
    EXPECT_EQ(observer.plays.back().msFromPrevious, 700);
}

TEST(LineResultTest, NotesPerMinuteAndAccuracyOfNothingAreZero)
{
    // Empty results must give zero instead of dividing by zero.
    EXPECT_EQ(LineResult{}.notesPerMinute(), 0.0);
    EXPECT_EQ(LineResult{}.accuracy(), 0.0);
    EXPECT_EQ(TestResult{}.accuracy(), 0.0);
    EXPECT_DOUBLE_EQ((LineResult{12, 9, 30000}).notesPerMinute(), 24.0);
    // 30 right of 40 keys is 0.75; the score is the 30 right ones, with nothing taken off for the
    // wrong.
    EXPECT_DOUBLE_EQ((TestResult{Chapter::AllNotes, 30, 10}).accuracy(), 0.75);
    EXPECT_EQ((TestResult{Chapter::AllNotes, 30, 10}).score(), 30);
}

class ReadAhead : public LineRunTest, public testing::WithParamInterface<int> { };

TEST_P(ReadAhead, HidesTheNextNotesOnceTheFirstIsPlayed)
{
    const int k = GetParam();
    run.setReadAhead(k);
    run.start(LineMode::Lines);
    // Draws the line as one character per note, h for hidden, so a mismatch prints the whole
    // pattern.
    const auto hidden = [this] {
        std::string shown;
        for (int i = 0; i < static_cast<int>(run.line().notes.size()); ++i)
            shown += run.isHidden(i) ? 'h' : '.';
        return shown;
    };
    // The hidden stretch starts at the cursor itself and is k notes long: two notes on with k = 2
    // it is "..hh....". The caller must keep from + k within the eight characters.
    const auto expected = [k](int from) {
        std::string shown(8, '.');
        for (int i = from; i < from + k; ++i)
            shown[i] = 'h';
        return shown;
    };
    EXPECT_EQ(hidden(), std::string(8, '.')) << "before the first key";
    // A wrong key is enough to begin the hiding. With k = 2 the pattern is then ".h......",
    // because the missed note is uncovered.
    playWrong();
    std::string missed = expected(0);
    missed[0] = '.';
    EXPECT_EQ(hidden(), missed) << "after a wrong first key the missed note shows, marked";
    playRight();
    playRight();
    EXPECT_EQ(hidden(), expected(2)) << "two notes on";
    for (int i = 0; i < 6; ++i)
        playRight();
    EXPECT_EQ(hidden(), std::string(8, '.')) << "a new line";
}

INSTANTIATE_TEST_SUITE_P(Notes, ReadAhead, testing::Values(0, 1, 2, 3));

// With the cursor on 2 and three notes to hide, the stretch would reach index 4, which a line of
// four lacks; indexes outside the line count as not hidden.
TEST_F(LineRunTest, ReadAheadStopsAtTheLinesEnd)
{
    run.setReadAhead(3);
    run.setLength(4);
    run.start(LineMode::Lines);
    playRight();
    playRight();
    EXPECT_TRUE(run.isHidden(2));
    EXPECT_TRUE(run.isHidden(3));
    EXPECT_FALSE(run.isHidden(4));
    EXPECT_FALSE(run.isHidden(-1));
}

// The minute ends at sixty seconds by the caller's timer or, when that comes
// late, at the first key after it; that key counts for nothing.
struct TestEnd {
    const char* name;
    bool byTimer;
};

class MinuteTest : public LineRunTest, public testing::WithParamInterface<TestEnd> { };

TEST_P(MinuteTest, EndsAtSixtySecondsWithTheScore)
{
    run.setLength(4);
    run.start(LineMode::MinuteTest);
    EXPECT_EQ(run.testMsLeft(), LineRun::TestMs);
    // Forty right keys and five wrong ones, the last just inside the minute.
    for (int i = 0; i < 45; ++i) {
        // True for i = 4, 13, 22, 31 and 40, which gives the five wrong keys and leaves forty
        // right ones.
        if (i % 9 == 4)
            playWrong(1000);
        else
            playRight(1000);
    }
    // The loop used 45000 ms, so this key falls one millisecond before the end and is the
    // forty-first right one.
    playRight(LineRun::TestMs - 45000 - 1);
    EXPECT_EQ(run.testMsLeft(), 1);
    EXPECT_TRUE(run.isRunning());
    const std::size_t playsInTheMinute = observer.plays.size();

    // Exactly at the limit the minute is already over: a key at this moment ends the test and is
    // not recorded as a play.
    now += 1;
    if (GetParam().byTimer)
        run.onTestTimeout();
    else
        run.play(target(), AnswerInput::Midi);

    EXPECT_FALSE(run.isRunning());
    EXPECT_EQ(observer.plays.size(), playsInTheMinute);
    ASSERT_EQ(observer.tests.size(), 1u);
    EXPECT_EQ(observer.tests[0].rightNotes, 41);
    EXPECT_EQ(observer.tests[0].wrongNotes, 5);
    EXPECT_EQ(observer.tests[0].score(), 41);
    EXPECT_EQ(observer.tests[0].chapter, Chapter::AllNotes);
    ASSERT_TRUE(run.testResult());
    EXPECT_EQ(run.testResult()->rightNotes, 41);
    EXPECT_EQ(run.testMsLeft(), 0);
    const std::vector<std::string> ending(observer.calls.end() - 2, observer.calls.end());
    EXPECT_EQ(ending, calls({"test", "stopped complete"}));

    // Nothing more happens until the next start, which clears the result.
    run.onTestTimeout();
    run.play(60, AnswerInput::Midi);
    EXPECT_EQ(observer.tests.size(), 1u);
    run.start(LineMode::MinuteTest);
    EXPECT_FALSE(run.testResult());
}

INSTANTIATE_TEST_SUITE_P(Ends, MinuteTest,
                         testing::Values(TestEnd{"byTimer", true}, TestEnd{"byALateKey", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineRunTest, StoppingATestGivesNoResult)
{
    run.start(LineMode::MinuteTest);
    playRight(20000);
    run.stop();
    EXPECT_FALSE(run.isRunning());
    EXPECT_TRUE(observer.tests.empty());
    EXPECT_FALSE(run.testResult());
    EXPECT_EQ(observer.calls.back(), "stopped");
    now += 60000;
    // A timer set before the stop may still fire afterwards; it must not produce a result.
    run.onTestTimeout();
    EXPECT_TRUE(observer.tests.empty());
}

TEST_F(LineRunTest, ASessionOfLinesIsCompleteOnceALineWasFinished)
{
    run.setLength(4);
    run.start(LineMode::Lines);
    playRight();
    run.stop();
    EXPECT_EQ(observer.calls.back(), "stopped");

    run.start(LineMode::Lines);
    // Four keys finish the first line and the fifth lands in the second, so stopping in the middle
    // of a line still counts as complete.
    for (int i = 0; i < 5; ++i)
        playRight();
    run.stop();
    EXPECT_EQ(observer.calls.back(), "stopped complete");
    EXPECT_FALSE(run.isRunning());
    // Keys and stops on a run that is not running must not signal a change either.
    const int changesWhenStopped = changes;
    run.play(60, AnswerInput::Midi);
    run.stop();
    EXPECT_EQ(changes, changesWhenStopped);
}

TEST(LineRunSettings, OutOfRangeAreClamped)
{
    FixedSeedRandom random(1);
    LineRun run(random, [] { return qint64(0); });
    // One asked value feeds both settings. Read-ahead is held between 0 and 3, whereas a length
    // other than 4, 8 or 12 falls back to 8: asking for 3 gives 3 and 8, asking for 4 gives 3 and
    // 4.
    const struct {
        int asked, readAhead, length;
    } cases[] = {{-1, 0, 8}, {0, 0, 8}, {2, 2, 8}, {3, 3, 8}, {4, 3, 4}, {8, 3, 8}, {12, 3, 12}, {99, 3, 8}};
    for (const auto& c : cases) {
        run.setReadAhead(c.asked);
        run.setLength(c.asked);
        EXPECT_EQ(run.readAhead(), c.readAhead) << c.asked;
        EXPECT_EQ(run.length(), c.length) << c.asked;
    }
}

TEST_F(LineRunTest, SettingsChangedDuringALineApplyFromTheNext)
{
    run.setChapter(Chapter::TrebleNaturals);
    run.start(LineMode::Lines);
    run.setLength(4);
    run.setReadAhead(2);
    run.setChapter(Chapter::BassNaturals);
    run.setKey(KeySignature(-2));
    EXPECT_EQ(run.line().notes.size(), 8u);
    EXPECT_EQ(run.line().staff, StaffKind::Treble);
    playRight();
    // The line began with no read-ahead, so nothing hides even after its first key. The same check
    // on the next line, below, finds note 1 hidden.
    EXPECT_FALSE(run.isHidden(1));
    EXPECT_EQ(observer.plays.back().chapter, Chapter::TrebleNaturals);
    // Plays carry the chapter and key the line was made with, not the settings waiting for the
    // next line.
    EXPECT_EQ(observer.plays.back().key, KeySignature());
    for (int i = 0; i < 7; ++i)
        playRight();
    EXPECT_EQ(run.line().notes.size(), 4u);
    EXPECT_EQ(run.line().staff, StaffKind::Bass);
    EXPECT_EQ(run.line().key, KeySignature(-2));
    playRight();
    EXPECT_TRUE(run.isHidden(1));
    EXPECT_EQ(observer.plays.back().chapter, Chapter::BassNaturals);
}

TEST_F(LineRunTest, WithoutAFixedKeyEachLineDrawsOne)
{
    run.setKey(std::nullopt);
    run.setLength(4);
    run.start(LineMode::Lines);
    std::set<int> keys;
    for (int i = 0; i < 40 * 4; ++i)
        playRight();
    for (const ReadingLine& line : observer.lines)
        keys.insert(line.key.fifths());
    EXPECT_GT(keys.size(), 10u);
}

TEST_F(LineRunTest, OnlyTheWeakNoteChapterAsksForWeightsAtEachLine)
{
    int asked = 0;
    run.setWeightSource([&asked]() -> std::optional<std::array<int, KeyCount>> {
        ++asked;
        // The braces zero every other weight, leaving 61 as the single note with any.
        std::array<int, KeyCount> weights{};
        weights[61 - LowestNote] = 1;
        return weights;
    });
    run.setLength(4);
    run.start(LineMode::Lines);
    EXPECT_EQ(asked, 0);
    run.setChapter(Chapter::WeakNotes);
    // Twelve right keys finish three lines of four. Each finish draws a WeakNotes line, while the
    // line shown at the start was drawn from another chapter and asked for nothing.
    for (int i = 0; i < 4 * 3; ++i)
        playRight();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(run.line().notes.front().note, 61) << "the only weighted note starts the line";
}
