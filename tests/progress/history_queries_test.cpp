// What the progress window reads: per-note statistics over recent answers,
// runs over the days, filters, and the CSV export.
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

namespace {

const QDateTime Now = QDateTime::fromString(QStringLiteral("2026-06-30T12:00:00Z"), Qt::ISODate);

struct Turn {
    int note;
    AnswerOutcome outcome;
    int responseMs;
    drill::PictureStyle style = drill::PictureStyle::SharpsLowSplit;
};

// Runs of a small history, each `daysAgo` before Now in its chapter.
class HistoryQueriesTest : public ::testing::Test {
protected:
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
    const NoteStats& of(const NoteStatsTable& stats, int note) { return stats[note - 36]; }
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistoryQueriesTest, NoteStatsCountOnlyEachNotesLatestAnswers)
{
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
    EXPECT_EQ(of(stats, 40).medianMs, 1009);
    EXPECT_EQ(of(stats, 60).answers, 4);
    EXPECT_DOUBLE_EQ(of(stats, 60).accuracy(), 0.5);
    EXPECT_EQ(of(stats, 60).medianMs, 2000);
    EXPECT_EQ(of(stats, 60).lastPicture, (drill::NotePicture{PictureStyle::FlatsHighSplit, 60}));
    EXPECT_EQ(of(stats, 61).answers, 0);
}

TEST_F(HistoryQueriesTest, FiltersByChapterAndPeriod)
{
    addRun(40, AllNotes, {{50, AnswerOutcome::Wrong, 2000}, {50, AnswerOutcome::Wrong, 2000}});
    addRun(10, BassNaturals, {{50, AnswerOutcome::Right, 1500}});
    addRun(1, AllNotes, {{50, AnswerOutcome::Right, 900}, {70, AnswerOutcome::Right, 900}});

    struct Case {
        Period period;
        std::optional<drill::Chapter> chapter;
        int answersOf50;
        int runs;
    };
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
        SCOPED_TRACE(testing::Message() << "period " << int(c.period) << " chapter "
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
    EXPECT_DOUBLE_EQ(runs[0].scorePercent(), 50.0);
    EXPECT_EQ(runs[0].medianMs, 2000);
    EXPECT_EQ(runs[0].endedAt, Now.addDays(-5).addSecs(12));
    EXPECT_DOUBLE_EQ(runs[1].scorePercent(), 100.0);
}

TEST_F(HistoryQueriesTest, AMissingFileReadsAsEmpty)
{
    HistoryQueries queries(m_dir.filePath(QStringLiteral("none.sqlite")));
    EXPECT_EQ(queries.noteStats(filter())[0].answers, 0);
    EXPECT_TRUE(queries.runs(filter()).empty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(queries.exportCsv(filter(), buffer));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("none.sqlite"))));
}

TEST_F(HistoryQueriesTest, ExportsTheFilteredAnswersAsCsv)
{
    addRun(40, AllNotes, {{50, AnswerOutcome::Wrong, 2000}});
    addRun(1, BassNaturals, {{61, AnswerOutcome::Right, 900, PictureStyle::FlatsLowSplit}, {36, AnswerOutcome::TimeOut, 4000}});

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(HistoryQueries(path()).exportCsv(filter(Period::Month), buffer));
    const QString expected = QStringLiteral(
        "run,time,chapter,note,note_name,picture,answered_note,outcome,response_ms,input\r\n"
        "2,%1,2,61,D♭4,261,61,right,900,mouse\r\n"
        "2,%2,2,36,C2,136,,timeout,4000,\r\n")
        .arg(Now.addDays(-1).addSecs(3).toUTC().toString(Qt::ISODateWithMs),
             Now.addDays(-1).addSecs(6).toUTC().toString(Qt::ISODateWithMs));
    EXPECT_EQ(QString::fromUtf8(buffer.data()), expected);
}

TEST(CsvField, QuotesWhatRfc4180Requires)
{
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
    EXPECT_EQ(csvLine({QStringLiteral("a"), QStringLiteral("b,c"), QString()}), QStringLiteral("a,\"b,c\",\r\n"));
}
