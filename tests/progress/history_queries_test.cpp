// What the progress window reads: per-note statistics over recent answers,
// runs over the days, filters, and the CSV export.
#include "HistoryFixture.h"
#include "HistoryTestSupport.h"
#include "progress/CsvExport.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryQueries.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace notara;
using namespace notara::progress;
namespace drill = notara::drill;
using drill::PictureStyle;
using enum drill::Chapter;
using notara::testing::LineSession;
using notara::testing::minuteTest;
using notara::testing::writeLineSession;

namespace {

// The filters measure their periods back from this fixed moment, so the results do not change with
// the day on which the tests run.
const QDateTime Now = QDateTime::fromString(QStringLiteral("2026-06-30T12:00:00Z"), Qt::ISODate);

// The style matters only to tests that look at pictures or note names, so the other turns leave it
// out.
struct Turn {
    int note;
    AnswerOutcome outcome;
    int responseMs;
    drill::PictureStyle style = drill::PictureStyle::SharpsLowSplit;
};

// Runs of a small history, each `daysAgo` before Now in its chapter.
class HistoryQueriesTest : public ::testing::Test {
protected:
    // Opens and closes the database for each run, so the file is complete when a query reads it.
    // The turns are 3 seconds apart and the run ends with the last of them: four turns make a run
    // of 12 seconds.
    void addRun(int daysAgo, drill::Chapter chapter, const std::vector<Turn>& turns)
    {
        HistoryDatabase db(path());
        QDateTime at = Now.addDays(-daysAgo);
        db.startRun({at, chapter, 4});
        for (const Turn& turn : turns) {
            at = at.addSecs(3);
            AnswerRecord answer;
            answer.answeredAt = at;
            answer.note = turn.note;
            answer.picture = {turn.style, turn.note};
            answer.outcome = turn.outcome;
            answer.answeredNote = turn.outcome == AnswerOutcome::Right ? turn.note : 0;
            answer.responseMs = turn.responseMs;
            // A time-out was answered with nothing, so its input stays empty.
            if (turn.outcome != AnswerOutcome::TimeOut)
                answer.input = AnswerInput::Mouse;
            db.recordAnswer(answer);
        }
        db.finishRun({at, false});
    }
    HistoryFilter filter(Period period = Period::All, std::optional<drill::Chapter> chapter = std::nullopt) const
    {
        HistoryFilter result;
        result.period = period;
        result.chapter = chapter;
        result.now = Now;
        return result;
    }
    // The table begins at note 36, so note 60 is entry 24. Lower notes would give a negative
    // index.
    const NoteStats& of(const NoteStatsTable& stats, int note) { return stats[note - 36]; }
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistoryQueriesTest, NoteStatsCountOnlyEachNotesLatestAnswers)
{
    // The five wrong answers come first and are therefore the oldest. The right ones that follow
    // fill the whole window, so any wrong answer still counted would pull the accuracy below 1.
    std::vector<Turn> turns;
    for (int i = 0; i < 5; ++i)
        turns.push_back({40, AnswerOutcome::Wrong, 3000});
    for (int i = 0; i < HistoryQueries::RecentAnswersPerNote; ++i)
        turns.push_back({40, AnswerOutcome::Right, 1000 + i});
    addRun(3, AllNotes, turns);
    addRun(2, AllNotes, {{60, AnswerOutcome::Right, 1000, PictureStyle::SharpsLowSplit},
                         {60, AnswerOutcome::Right, 2000, PictureStyle::FlatsLowSplit},
                         {60, AnswerOutcome::Wrong, 3000, PictureStyle::SharpsHighSplit},
                         {60, AnswerOutcome::TimeOut, 4000, PictureStyle::FlatsHighSplit}});

    const NoteStatsTable stats = HistoryQueries(path()).noteStats(filter());
    EXPECT_EQ(of(stats, 40).answers, HistoryQueries::RecentAnswersPerNote);
    EXPECT_DOUBLE_EQ(of(stats, 40).accuracy(), 1.0);
    // The times rise from 1000 in steps of 1, so 1009 is the tenth smallest. The number depends on
    // RecentAnswersPerNote and has to be looked at again when that changes.
    EXPECT_EQ(of(stats, 40).medianMs, 1009);
    EXPECT_EQ(of(stats, 60).answers, 4);
    EXPECT_DOUBLE_EQ(of(stats, 60).accuracy(), 0.5);
    // The times of wrong answers and time-outs count too. Of 1000, 2000, 3000 and 4000 the lower
    // middle one is taken, not the average of 2500.
    EXPECT_EQ(of(stats, 60).medianMs, 2000);
    // The time-out came last, and its picture counts as the last one seen although nobody answered
    // it.
    EXPECT_EQ(of(stats, 60).lastPicture, (drill::NotePicture{PictureStyle::FlatsHighSplit, 60}));
    EXPECT_EQ(of(stats, 61).answers, 0);
}

TEST_F(HistoryQueriesTest, FiltersByChapterAndPeriod)
{
    // The three runs are 40, 10 and 1 days old, so a month leaves out the first and a week leaves
    // out the first two.
    addRun(40, AllNotes, {{50, AnswerOutcome::Wrong, 2000}, {50, AnswerOutcome::Wrong, 2000}});
    addRun(10, BassNaturals, {{50, AnswerOutcome::Right, 1500}});
    addRun(1, AllNotes, {{50, AnswerOutcome::Right, 900}, {70, AnswerOutcome::Right, 900}});

    struct Case {
        Period period;
        std::optional<drill::Chapter> chapter;
        int answersOf50;
        int runs;
    };
    // Note 50 was answered twice in the oldest run and once in each of the others: 2 + 1 + 1 = 4
    // for everything, and 2 + 1 = 3 for AllNotes alone. The last case combines both filters: the
    // BassNaturals run exists but is older than a week.
    const Case cases[] = {
        {Period::All, std::nullopt, 4, 3},
        {Period::Month, std::nullopt, 2, 2},
        {Period::Week, std::nullopt, 1, 1},
        {Period::All, AllNotes, 3, 2},
        {Period::All, BassNaturals, 1, 1},
        {Period::Week, BassNaturals, 0, 0},
    };
    HistoryQueries queries(path());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "period " << int(c.period) << " chapter "
                                        << (c.chapter ? drill::chapterCode(*c.chapter) : -1));
        EXPECT_EQ(of(queries.noteStats(filter(c.period, c.chapter)), 50).answers, c.answersOf50);
        EXPECT_EQ(int(queries.runs(filter(c.period, c.chapter)).size()), c.runs);
    }
}

TEST_F(HistoryQueriesTest, RunsCarryScoreAndMedianTimeOldestFirst)
{
    addRun(5, AllNotes, {{50, AnswerOutcome::Right, 1000}, {51, AnswerOutcome::Wrong, 3000},
                  {52, AnswerOutcome::Right, 2000}, {53, AnswerOutcome::TimeOut, 4000}});
    addRun(2, AllNotes, {{50, AnswerOutcome::Right, 800}});

    const std::vector<RunPoint> runs = HistoryQueries(path()).runs(filter());
    ASSERT_EQ(runs.size(), 2u);
    // The time-out lowers the score just as a wrong answer does: 2 right of 4 turns is 50 percent.
    EXPECT_DOUBLE_EQ(runs[0].scorePercent(), 50.0);
    EXPECT_EQ(runs[0].medianMs, 2000);
    // The end is the time of the fourth turn, 4 times 3 seconds after the start.
    EXPECT_EQ(runs[0].endedAt, Now.addDays(-5).addSecs(12));
    EXPECT_DOUBLE_EQ(runs[1].scorePercent(), 100.0);
}

TEST_F(HistoryQueriesTest, AMissingFileReadsAsEmpty)
{
    HistoryQueries queries(m_dir.filePath(QStringLiteral("none.sqlite")));
    // Every note has its entry even when there is no file, so the table can be indexed without
    // checking first.
    EXPECT_EQ(queries.noteStats(filter())[0].answers, 0);
    EXPECT_TRUE(queries.runs(filter()).empty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(queries.exportCsv(filter(), buffer));
    // SQLite creates a missing file when it opens one for writing, so this makes sure that merely
    // asking for statistics leaves nothing behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("none.sqlite"))));
}

TEST_F(HistoryQueriesTest, ExportsTheFilteredAnswersAsCsv)
{
    addRun(40, AllNotes, {{50, AnswerOutcome::Wrong, 2000}});
    addRun(1, BassNaturals, {{61, AnswerOutcome::Right, 900, PictureStyle::FlatsLowSplit}, {36, AnswerOutcome::TimeOut, 4000}});

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(HistoryQueries(path()).exportCsv(filter(Period::Month), buffer));
    // The run column starts at 2 because the first run is older than a month. Note 61 is named D♭4
    // and not C♯4 because its picture was drawn with flats. The time-out leaves the answered note
    // and the input empty, and single notes have no line position or key.
    const QString expected = QStringLiteral(
        "run,time,chapter,note,note_name,picture,answered_note,outcome,response_ms,input,mode,line_position,key_fifths\r\n"
        "2,%1,2,61,D♭4,261,61,right,900,mouse,notes,,\r\n"
        "2,%2,2,36,C2,136,,timeout,4000,,notes,,\r\n")
        .arg(Now.addDays(-1).addSecs(3).toUTC().toString(Qt::ISODateWithMs),
             Now.addDays(-1).addSecs(6).toUTC().toString(Qt::ISODateWithMs));
    EXPECT_EQ(QString::fromUtf8(buffer.data()), expected);
}

namespace {

std::vector<int> repeated(int note, int count)
{
    // The round brackets matter: with braces this would be a vector of two elements, the count and
    // the note.
    return std::vector<int>(std::size_t(count), note);
}

} // namespace

TEST_F(HistoryQueriesTest, TestsAndTheBestScoreOfEachChapter)
{
    {
        HistoryDatabase db(path());
        writeLineSession(db, minuteTest(AllNotes, Now.addDays(-10), 30));
        LineSession missing = minuteTest(AllNotes, Now.addDays(-5), 45);
        // Each 60 is missed once before it is played right, so this test has 45 right notes but 90
        // keys. The score counts only the right ones.
        missing.missed = {60};
        writeLineSession(db, missing);
        // Stopped before its minute: no score.
        writeLineSession(db, minuteTest(AllNotes, Now.addDays(-2), 60, false));
        writeLineSession(db, minuteTest(TrebleNaturals, Now.addDays(-1), 20));
        // Lines are no test, however fast.
        writeLineSession(db, {RunMode::Lines, AllNotes, Now.addDays(-1), repeated(62, 90), {}, 300, true});
    }
    HistoryQueries queries(path());
    // The best for AllNotes is 45: it beats the earlier 30, and the 60 does not count because that
    // test was stopped. A chapter without a finished test has no best score, which is different
    // from a score of 0.
    const std::pair<drill::Chapter, std::optional<int>> bests[] = {
        {AllNotes, 45}, {TrebleNaturals, 20}, {BassNaturals, std::nullopt}, {WeakNotes, std::nullopt}};
    for (const auto& [chapter, best] : bests)
        EXPECT_EQ(queries.bestTestScore(chapter), best) << drill::chapterCode(chapter);

    struct Case {
        Period period;
        std::optional<drill::Chapter> chapter;
        std::vector<int> scores;
    };
    // The scores come oldest first. A week leaves out the test of ten days ago and keeps those of
    // five days and one day ago, 45 and 20.
    const Case cases[] = {
        {Period::All, std::nullopt, {30, 45, 20}},
        {Period::Week, std::nullopt, {45, 20}},
        {Period::All, AllNotes, {30, 45}},
        {Period::Week, BassNaturals, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> scores;
        for (const TestPoint& test : queries.tests(filter(c.period, c.chapter)))
            scores.push_back(test.score);
        EXPECT_EQ(scores, c.scores) << int(c.period);
    }
    const std::vector<TestPoint> all = queries.tests(filter());
    // The entries are read by index below, so the test must stop here if there are fewer than
    // three.
    ASSERT_EQ(all.size(), 3u);
    // One miss a note: 45 right of 90 keys.
    EXPECT_DOUBLE_EQ(all[1].accuracy(), 0.5);
    EXPECT_EQ(all[2].chapter, TrebleNaturals);
    EXPECT_TRUE(queries.runs(filter()).empty()) << "the runs chart is for single notes";
}

TEST_F(HistoryQueriesTest, ReadingLinesGiveEachDaysRightNotesPerMinuteOfPlaying)
{
    const QDateTime threeDaysAgo = Now.addDays(-3);
    const QDateTime yesterday = Now.addDays(-1);
    {
        HistoryDatabase db(path());
        // 10 right of 12 keys in 18 s, and 20 right of 20 in 20 s.
        writeLineSession(db, {RunMode::Lines, AllNotes, threeDaysAgo, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76}, {64, 71}, 1500, true});
        // This session was not completed, yet its notes and its time count towards the day. It
        // starts a minute after the first one, which lasts 18 seconds, so the two do not overlap.
        writeLineSession(db, {RunMode::Lines, AllNotes, threeDaysAgo.addSecs(60), repeated(60, 20), {}, 1000, false});
        // 30 right in 15 s in another chapter; a test that day is no line.
        writeLineSession(db, {RunMode::Lines, BassNaturals, yesterday, repeated(48, 30), {}, 500, true});
        writeLineSession(db, minuteTest(BassNaturals, yesterday.addSecs(60), 40));
    }
    HistoryQueries queries(path());
    const std::vector<LineDay> days = queries.lineDays(filter());
    ASSERT_EQ(days.size(), 2u);
    // Days are taken in local time, so the expected date is converted in the same way and the test
    // holds in other time zones.
    EXPECT_EQ(days[0].day, threeDaysAgo.addSecs(1).toLocalTime().date());
    EXPECT_EQ(days[0].rightNotes, 30);
    EXPECT_EQ(days[0].playingMs, 38000);
    // The day's totals are divided, not the two sessions' rates averaged: 30 right notes in 38
    // seconds are about 47.4 a minute, while the average of 33.3 and 60 would be 46.7.
    EXPECT_NEAR(days[0].notesPerMinute(), 30 * 60.0 / 38, 1e-9);
    EXPECT_EQ(days[1].day, yesterday.addSecs(1).toLocalTime().date());
    // 30 right notes in 15 seconds make 120 a minute. The 40 notes of the test on the same day
    // would change this if they were counted.
    EXPECT_DOUBLE_EQ(days[1].notesPerMinute(), 120.0);

    EXPECT_EQ(queries.lineDays(filter(Period::All, BassNaturals)).size(), 1u);
    EXPECT_EQ(queries.lineDays(filter(Period::Week, TrebleNaturals)).size(), 0u);
}

// A note's statistics count its single notes and the keys played at it in
// lines together; its picture stays the one the learner last saw.
TEST_F(HistoryQueriesTest, NoteStatsCountLineAnswersBesideSingleNotes)
{
    addRun(3, AllNotes, {{64, AnswerOutcome::Right, 1000, PictureStyle::FlatsHighSplit},
                         {64, AnswerOutcome::Right, 1200, PictureStyle::FlatsHighSplit}});
    {
        HistoryDatabase db(path());
        // Note 64 is missed once and then played, and 65 is played right at once, which makes
        // three keys in all.
        writeLineSession(db, {RunMode::Lines, AllNotes, Now.addDays(-1), {64, 65}, {64}, 800, true});
    }
    HistoryQueries queries(path());
    const NoteStatsTable stats = queries.noteStats(filter());
    // Two single notes and two keys in the line make four answers for 64, three of them right. The
    // wrong key was 65, but it counts against 64, the note that was asked for, so 65 has only its
    // own right answer.
    EXPECT_EQ(of(stats, 64).answers, 4);
    EXPECT_EQ(of(stats, 64).right, 3);
    EXPECT_EQ(of(stats, 64).lastPicture, (drill::NotePicture{PictureStyle::FlatsHighSplit, 64}));
    EXPECT_EQ(of(stats, 65).answers, 1);
    // Note 65 has only been answered in a line, where no picture is shown, so there is none to
    // report.
    EXPECT_EQ(of(stats, 65).lastPicture, std::nullopt);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(queries.exportCsv(filter(), buffer));
    const QStringList rows = QString::fromUtf8(buffer.data()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header, two single notes and three keys of the line. The empty piece after the last line
    // break is skipped.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral(",64,E4,0,65,wrong,800,midi,lines,0,0"))) << rows[3].toStdString();
    EXPECT_TRUE(rows[5].endsWith(QStringLiteral(",65,F4,0,65,right,800,midi,lines,1,0"))) << rows[5].toStdString();
}

// A file that an older copy of Notara still holds is not upgraded: its runs
// read as single notes, and it has no lines or tests.
TEST_F(HistoryQueriesTest, AVersionThreeFileReadsAsSingleNotes)
{
    ASSERT_TRUE(notara::testing::writeSchemaVersion(path(), 3));
    {
        // The rows are written with raw SQL, since opening the file through HistoryDatabase would
        // upgrade it and there would be no old schema left to read.
        notara::testing::RawConnection raw(path());
        ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO runs VALUES (1, %1, %2, 0, 4, 'midi', 1, 0, 1, 900)")
                                 .arg(Now.addDays(-2).toMSecsSinceEpoch()).arg(Now.addDays(-2).addSecs(5).toMSecsSinceEpoch())));
        ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO answers VALUES (1, 1, %1, 60, 160, 60, 'right', 900, 'midi')")
                                 .arg(Now.addDays(-2).addSecs(5).toMSecsSinceEpoch())));
    }
    HistoryQueries queries(path());
    EXPECT_EQ(queries.runs(filter()).size(), 1u);
    EXPECT_EQ(of(queries.noteStats(filter()), 60).answers, 1);
    EXPECT_TRUE(queries.tests(filter()).empty());
    EXPECT_TRUE(queries.lineDays(filter()).empty());
    EXPECT_EQ(queries.bestTestScore(AllNotes), std::nullopt);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(queries.exportCsv(filter(), buffer));
    // The old schema has no mode column, but the export still says "notes" and leaves the line
    // position and the key empty, so files of both versions give the same columns.
    EXPECT_TRUE(buffer.data().endsWith(",right,900,midi,notes,,\r\n")) << buffer.data().toStdString();
}

TEST(CsvField, QuotesWhatRfc4180Requires)
{
    // A separator, a quotation mark, a line break of either kind or a space at the edge puts the
    // field in quotes, and a quotation mark inside is doubled. An empty value stays empty without
    // quotes, and other characters outside ASCII need none.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
        {QStringLiteral("C♯4"), QStringLiteral("C♯4")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")},
        {QStringLiteral("cr\rhere"), QStringLiteral("\"cr\rhere\"")},
        {QStringLiteral(" padded "), QStringLiteral("\" padded \"")},
    };
    for (const auto& [value, written] : cases)
        EXPECT_EQ(csvField(value), written) << value.toStdString();
    // An empty last field still gets its comma, so the number of columns stays the same, and each
    // line ends with a carriage return and a line feed.
    EXPECT_EQ(csvLine({QStringLiteral("a"), QStringLiteral("b,c"), QString()}), QStringLiteral("a,\"b,c\",\r\n"));
}
