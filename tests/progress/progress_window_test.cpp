// The progress window over a realistic history: what it shows, its filters,
// the measure switch, the export, a refresh after a run, and the tests and
// reading lines beside the runs. With
// NOTARA_PROGRESS_SCREENSHOTS set to a folder it also saves what it drew.
#include "HistoryFixture.h"
#include "core/Pitch.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryQueries.h"
#include "progress/KeyboardHeatMap.h"
#include "progress/NoteName.h"
#include "progress/ProgressChart.h"
#include "progress/ProgressWindow.h"
#include "progress/QtChartViews.h"
#include "progress/ReadingChart.h"
#include "progress/WeakNoteWeights.h"

#include <QCategoryAxis>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <time.h>

using namespace notara;
using namespace notara::progress;

namespace {

// The charts the program's module makes, linked in.
QtChartViews charts;

// Opens progress windows on history files and compares what their widgets show with the answers
// written there or with a query made under the same filter. The suite shares one history file,
// built once and left unchanged by the tests; a test that needs other data makes its own folder
// and file. Widgets are found by object name, so renaming one in the window breaks the lookup
// here. A second fixture sets a fixed time zone and checks where ProgressChart puts its day
// labels. The final tests cover reading lines and one-minute tests, with their own chart and best
// score.
class ProgressWindowTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The history holds 30 runs and 3000 answers, and
    // other tests count on both numbers. It is dated from the current time so that the last week
    // holds runs whenever the tests are run.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        HistoryDatabase db(historyPath());
        notara::testing::writeRealisticHistory(db, {30, 3000, 11, QDateTime::currentDateTime()});
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString historyPath() { return s_dir->filePath(QStringLiteral("history.sqlite")); }

    void selectData(ProgressWindow& window, const char* name, const QVariant& value)
    {
        auto* box = window.findChild<QComboBox*>(QString::fromLatin1(name));
        // Picks the entry by its stored data, not by its text. For a value the box does not hold,
        // findData returns -1 and the selection is cleared.
        box->setCurrentIndex(box->findData(value));
    }
    int chartPoints(ProgressWindow& window) { return window.findChild<ProgressChart*>(QStringLiteral("chart"))->pointCount(); }

    void saveScreenshot(QWidget& window, const char* name)
    {
        // With the variable unset the folder is empty and nothing is drawn or saved, so an
        // ordinary run leaves no pictures behind.
        const QString folder = qEnvironmentVariable("NOTARA_PROGRESS_SCREENSHOTS");
        if (!folder.isEmpty())
            window.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    static inline QTemporaryDir* s_dir = nullptr;
};

} // namespace

TEST_F(ProgressWindowTest, ShowsEveryKeyAndTheTenWeakestAsTheirPictures)
{
    ProgressWindow window(historyPath(), &charts);
    selectData(window, "periodFilter", int(Period::All));
    window.show();
    saveScreenshot(window, "progress-accuracy");

    EXPECT_EQ(window.windowTitle(), QStringLiteral("学习进度"));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("overview"))->text().contains(QStringLiteral("30 次练习")));
    auto* heatMap = window.findChild<KeyboardHeatMap*>(QStringLiteral("heatMap"));
    for (int note = notara::LowestNote; note <= notara::HighestNote; ++note)
        EXPECT_TRUE(heatMap->keyColour(note).isValid()) << note;

    // The learner of the fixture is weak on ledger lines and the bass clef.
    int expectedWeak = 0;
    for (int i = 0; i < 10; ++i) {
        auto* picture = window.findChild<QLabel*>(QStringLiteral("weakNote%1").arg(i));
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_FALSE(picture->pixmap().isNull()) << i;
    }
    // The query uses the window's own filter, so these are the weakest notes of the same answers
    // the window draws from.
    const NoteStatsTable stats = HistoryQueries(historyPath()).noteStats(window.filter());
    for (const NoteStats& entry : weakestNotes(stats, 10)) {
        ASSERT_TRUE(entry.lastPicture.has_value());
        const drill::NotePicture& picture = *entry.lastPicture;
        // The whole "or" is evaluated before the question mark, so a note that is both on a ledger
        // line and in the bass clef adds 1, not 2.
        expectedWeak += notara::testing::onLedgerLine(picture) || picture.clef() == drill::Clef::Bass ? 1 : 0;
    }
    // Two of the ten may fall outside the learner's weak spots, because the answers are generated
    // and a few other notes can come out slow or wrong.
    EXPECT_GE(expectedWeak, 8);
}

TEST_F(ProgressWindowTest, FiltersByPeriodAndChapter)
{
    ProgressWindow window(historyPath(), &charts);
    selectData(window, "periodFilter", int(Period::All));
    EXPECT_EQ(chartPoints(window), 30);
    selectData(window, "periodFilter", int(Period::Week));
    const int lastWeek = chartPoints(window);
    // The 30 runs are not pinned to exact days here, so the week may hold 6 to 8 of them.
    EXPECT_GE(lastWeek, 6);
    EXPECT_LE(lastWeek, 8);
    // The period stays at one week, so this narrows an already filtered view. The count is checked
    // against a query with both conditions, then against the wider week, which proves that the
    // chapter took effect.
    selectData(window, "chapterFilter", QVariant::fromValue(drill::Chapter::BassNaturals));
    saveScreenshot(window, "progress-week-bass-clef");
    HistoryFilter bassWeek;
    bassWeek.period = Period::Week;
    bassWeek.chapter = drill::Chapter::BassNaturals;
    EXPECT_EQ(chartPoints(window), int(HistoryQueries(historyPath()).runs(bassWeek).size()));
    EXPECT_LT(chartPoints(window), lastWeek);
}

TEST_F(ProgressWindowTest, SwitchesTheKeysToAnswerTime)
{
    ProgressWindow window(historyPath(), &charts);
    auto* heatMap = window.findChild<KeyboardHeatMap*>(QStringLiteral("heatMap"));
    std::vector<QRgb> byAccuracy;
    // Stored from the lowest note upwards, so a note's colour is found later at note - LowestNote.
    for (int note = notara::LowestNote; note <= notara::HighestNote; ++note)
        byAccuracy.push_back(heatMap->keyColour(note).rgb());
    QTest::mouseClick(window.findChild<QRadioButton*>(QStringLiteral("byTime")), Qt::LeftButton);
    EXPECT_EQ(heatMap->measure(), KeyboardHeatMap::Measure::AnswerTime);
    int changed = 0;
    for (int note = notara::LowestNote; note <= notara::HighestNote; ++note)
        changed += heatMap->keyColour(note).rgb() != byAccuracy[note - notara::LowestNote] ? 1 : 0;
    // Some keys may get the same colour under both measures, so a clear majority of changes is not
    // demanded key by key: more than 30 is enough.
    EXPECT_GT(changed, 30);
    window.show();
    saveScreenshot(window, "progress-answer-time");
}

TEST_F(ProgressWindowTest, ExportsTheFilteredAnswersWhereTheLearnerChose)
{
    ProgressWindow window(historyPath(), &charts);
    selectData(window, "periodFilter", int(Period::All));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("answers.csv"));
    // The chooser stands in for the file dialog, which would otherwise wait for a person.
    window.setExportFileChooser([&](QWidget*) { return target; });
    window.exportAnswers();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.startsWith("run,time,chapter,note,note_name,picture,answered_note,outcome,response_ms,input,mode,line_position,key_fifths\r\n"));
    // One line end for the header and one for each of the 3000 answers.
    EXPECT_EQ(csv.count("\r\n"), 3001);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("exportStatus"))->text().contains(QStringLiteral("已导出")));

    // An empty name means the learner cancelled. The folder must then still hold just the file
    // from the first export.
    window.setExportFileChooser([](QWidget*) { return QString(); });
    window.exportAnswers();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ProgressWindowTest, ARefreshShowsTheRunJustFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryDatabase db(path);
    ProgressWindow window(path, &charts);
    // The file exists but has no runs yet, so the chart is empty and the overview says so.
    EXPECT_EQ(chartPoints(window), 0);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("overview"))->text().contains(QStringLiteral("还没有")));

    db.startRun({QDateTime::currentDateTime(), drill::Chapter::AllNotes, 4});
    AnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = 60;
    answer.picture = {drill::PictureStyle::SharpsLowSplit, 60};
    answer.answeredNote = 60;
    answer.outcome = AnswerOutcome::Right;
    answer.responseMs = 900;
    db.recordAnswer(answer);
    db.finishRun({QDateTime::currentDateTime(), false});
    // The run was written through another object on the same file, so the window is told to read
    // again.
    window.refresh();
    EXPECT_EQ(chartPoints(window), 1);
}

namespace {

// One run in which each of ten notes is answered six times, right at the
// learner's usual pace (each note's median a little off the others' as real
// answers are), except `missed`, which is always answered wrong, slowly.
void writeTenNotes(HistoryDatabase& db, int missed)
{
    RunStart start;
    // The sixty answers take about 61 seconds, or about 71 with a missed note, so starting ten
    // minutes back keeps all of them in the past.
    start.startedAt = QDateTime::currentDateTime().addSecs(-600);
    db.startRun(start);
    QDateTime at = start.startedAt;
    for (int repeat = 0; repeat < 6; ++repeat) {
        for (int note = 60; note < 70; ++note) {
            AnswerRecord answer;
            answer.note = note;
            answer.picture = {drill::PictureStyle::SharpsLowSplit, note};
            answer.input = AnswerInput::Mouse;
            if (note == missed) {
                answer.outcome = AnswerOutcome::Wrong;
                answer.answeredNote = note + 1;
                answer.responseMs = 2500;
            } else {
                answer.outcome = AnswerOutcome::Right;
                answer.answeredNote = note;
                // Runs from 760 ms for note 60 at the first repeat to 760 + 90 + 25 = 875 ms for
                // note 69 at the last. The medians differ by 10 ms from note to note, too little
                // for any to stand out as slow.
                answer.responseMs = 760 + 10 * (note - 60) + 5 * repeat;
            }
            // The clock moves on by the answer time plus a pause of 200 ms, so answers are stored
            // in rising time order and the last one also gives the end of the run.
            at = at.addMSecs(answer.responseMs + 200);
            answer.answeredAt = at;
            db.recordAnswer(answer);
        }
    }
    RunEnd end;
    end.endedAt = at;
    db.finishRun(end);
}

} // namespace

TEST(ProgressWindowWeakest, ListsOnlyTheWeakNotesAndSaysSoWhenThereAreNone)
{
    struct Case {
        const char* name;
        int missed;             // 0 for none
        std::vector<int> shown;
    };
    const Case rows[] = {
        {"one note always missed", 64, {64}},
        {"every note right at the usual pace", 0, {}},
    };
    for (const Case& row : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite"));
        {
            HistoryDatabase db(path);
            writeTenNotes(db, row.missed);
        }
        ProgressWindow window(path, &charts);
        std::vector<int> shown;
        for (int i = 0; i < 10; ++i) {
            // A label may be absent when there are fewer than ten weak notes, so a null result is
            // skipped and is not a failure.
            if (auto* picture = window.findChild<QLabel*>(QStringLiteral("weakNote%1").arg(i))) {
                for (int note = 60; note < 70; ++note) {
                    // The tooltip is the way back from a label to its note: it is compared with
                    // the names of all ten notes written, and a match adds that note to the list.
                    if (picture->toolTip() == noteName(note, drill::NotePicture{drill::PictureStyle::SharpsLowSplit, note}))
                        shown.push_back(note);
                }
            }
        }
        EXPECT_EQ(shown, row.shown) << row.name;

        bool saysNone = false;
        // The window is never shown in this test, so isVisible would be false for all its labels.
        // isHidden tells whether the label itself was hidden, which is what separates the two
        // rows.
        for (const QLabel* label : window.findChild<QGroupBox*>(QStringLiteral("weakest"))->findChildren<QLabel*>())
            saysNone = saysNone || (label->text() == QStringLiteral("还没有明显的薄弱音。") && !label->isHidden());
        EXPECT_EQ(saysNone, row.shown.empty()) << row.name;
    }
}

namespace {

// Central European time with its daylight saving rule written out, so the
// test needs no time zone files: summer time from the last Sunday of March,
// 02:00, to the last Sunday of October, 03:00.
class ProgressChartDaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept apart from the value because qgetenv gives an empty result both for an unset
        // variable and for an empty one, and TearDown has to restore the right one of the two.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        // In this notation the sign is reversed: CET-1 is one hour ahead of UTC. It must be set
        // before any date is turned into a time.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        // Makes the C library read TZ again; without it the earlier zone could stay in force.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // Needed after the restore too, or later tests in this process could go on in Central
        // European time.
        tzset();
    }

    struct Tick {
        qint64 atMs;
        QString label;
    };
    // The ticks along the time axis with the labels the chart draws on them,
    // worked out as the chart places them for the axis it uses.
    static std::vector<Tick> ticks(ProgressChart& view)
    {
        std::vector<Tick> result;
        // With no horizontal axis value(0) gives null, both casts then fail and the test reports
        // "no time axis".
        QAbstractAxis* axis = view.chart()->axes(Qt::Horizontal).value(0);
        if (auto* dates = qobject_cast<QDateTimeAxis*>(axis)) {
            const qint64 min = dates->min().toMSecsSinceEpoch();
            const qint64 max = dates->max().toMSecsSinceEpoch();
            const int count = dates->tickCount();
            for (int i = 0; i < count; ++i) {
                // A date axis spaces its ticks evenly between its ends. Over 25 March to 1 April
                // 2026 that is 167 hours in 7 steps, about 23 h 51 min each, so ticks drift off
                // midnight after the first. This branch lets the test see such a drift.
                const qint64 at = qint64(min + i * double(max - min) / (count - 1));
                result.push_back({at, view.chart()->locale().toString(QDateTime::fromMSecsSinceEpoch(at),
                                                                      dates->format())});
            }
        } else if (auto* categories = qobject_cast<QCategoryAxis*>(axis)) {
            // With labels placed on the value, a category's end value is the point where its label
            // is drawn, so it can be read as the tick's time.
            EXPECT_EQ(categories->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
            for (const QString& label : categories->categoriesLabels()) {
                const qint64 at = qint64(categories->endValue(label));
                EXPECT_GE(at, qint64(categories->min()));
                EXPECT_LE(at, qint64(categories->max()));
                result.push_back({at, label});
            }
        } else {
            ADD_FAILURE() << "no time axis";
        }
        return result;
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

} // namespace

TEST_F(ProgressChartDaysTest, EachLabelSitsOnItsOwnDaysMidnightAcrossDaylightSavingChanges)
{
    // Stops here if the zone was not taken up, since the rows below would then prove nothing about
    // clock changes. 29 March 2026 loses an hour and so lasts 23.
    ASSERT_EQ(QDate(2026, 3, 29).startOfDay().secsTo(QDate(2026, 3, 30).startOfDay()), 23 * 3600)
        << "the test's time zone did not take";

    struct Case {
        const char* name;
        QDate first;
        QDate last;
        int step;               // days between ticks
    };
    const Case rows[] = {
        {"a week holding the spring change", {2026, 3, 25}, {2026, 3, 31}, 1},
        {"a week holding the autumn change", {2026, 10, 22}, {2026, 10, 28}, 1},
        {"a week with no change", {2026, 6, 10}, {2026, 6, 16}, 1},
        {"the spring change alone", {2026, 3, 29}, {2026, 3, 29}, 1},
        {"a month holding the spring change", {2026, 3, 10}, {2026, 4, 8}, 5},
        {"a year and more, the same date a year on", {2025, 1, 10}, {2026, 5, 31}, 73},
    };
    for (const Case& row : rows) {
        std::vector<RunPoint> runs;
        // One run at noon on each day, both ends included. Noon is well clear of the hours that
        // are skipped or repeated at a clock change.
        for (QDate day = row.first; day <= row.last; day = day.addDays(1))
            runs.push_back({0, QDateTime(day, QTime(12, 0)), drill::Chapter::AllNotes, 80, 20, 1500});
        ProgressChart view;
        view.resize(800, 300);
        view.setRuns(runs);
        const QString folder = qEnvironmentVariable("NOTARA_PROGRESS_SCREENSHOTS");
        // The row is a reference into the array, so subtracting the array's start gives its index
        // for the file name.
        if (!folder.isEmpty())
            view.grab().save(QDir(folder).filePath(QStringLiteral("progress-days-%1.png").arg(&row - rows)));

        const std::vector<Tick> shown = ticks(view);
        // Also guards the size() - 2 further down, which is unsigned and would wrap round with
        // fewer than two ticks. A single day gives exactly two: its own midnight and the next.
        ASSERT_GE(shown.size(), 2u) << row.name;
        std::set<QString> labels;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QDate day = row.first.addDays(qint64(i) * row.step);
            // The expected time is found by counting calendar days and then asking for that day's
            // start, not by adding multiples of 24 hours, so it stays right across a clock change.
            EXPECT_EQ(shown[i].atMs, day.startOfDay().toMSecsSinceEpoch())
                << row.name << ": tick " << i << " at "
                << QDateTime::fromMSecsSinceEpoch(shown[i].atMs).toString(Qt::ISODate).toStdString();
            const QLocale locale = view.chart()->locale();
            // Either form is accepted, with or without the year; which one the chart picks is left
            // to it as long as the labels stay distinct.
            EXPECT_TRUE(shown[i].label == locale.toString(day, QStringLiteral("M/d"))
                        || shown[i].label == locale.toString(day, QStringLiteral("yyyy/M/d")))
                << row.name << ": " << shown[i].label.toStdString() << " on " << day.toString(Qt::ISODate).toStdString();
            // The insert fails for a label already seen. In the longest row, tick 5 is 5 * 73 =
            // 365 days after 10 January 2025, so without the year both would read 1/10.
            EXPECT_TRUE(labels.insert(shown[i].label).second) << row.name << ": " << shown[i].label.toStdString() << " twice";
        }
        // The last tick closes the day after the last run's.
        EXPECT_GT(row.first.addDays(qint64(shown.size() - 1) * row.step), row.last) << row.name;
        // Together with the check above this fixes the number of ticks. For 10 March to 8 April in
        // steps of 5, the last two are 4 April, still within the runs, and 9 April, just past
        // them.
        EXPECT_LE(row.first.addDays(qint64(shown.size() - 2) * row.step), row.last) << row.name;
    }
}

namespace {

ReadingChart* readingChart(ProgressWindow& window)
{
    return window.findChild<ReadingChart*>(QStringLiteral("readingChart"));
}

QString bestScore(ProgressWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("bestTestScore"))->text();
}

} // namespace

TEST_F(ProgressWindowTest, TheReadingChartStaysEmptyWithoutLinesOrTests)
{
    QTemporaryDir dir;
    const QString emptyPath = dir.filePath(QStringLiteral("empty.sqlite"));
    HistoryDatabase empty(emptyPath);
    // Three ways to have nothing to plot: a path at which no file was made, a file without runs,
    // and the shared history, which has 30 runs but none of lines or tests.
    const std::pair<const char*, QString> rows[] = {
        {"no file", dir.filePath(QStringLiteral("none.sqlite"))},
        {"no run", emptyPath},
        {"single notes only", historyPath()},
    };
    for (const auto& [name, path] : rows) {
        ProgressWindow window(path, &charts);
        selectData(window, "periodFilter", int(Period::All));
        window.show();
        // Drawing the window makes the charts paint with no points at all, so a failure there
        // would show up too.
        EXPECT_FALSE(window.grab().isNull()) << name;
        ASSERT_NE(readingChart(window), nullptr) << name;
        EXPECT_EQ(readingChart(window)->testPointCount(), 0) << name;
        EXPECT_EQ(readingChart(window)->dayPointCount(), 0) << name;
        EXPECT_EQ(bestScore(window), QStringLiteral("最佳成绩：还没有完成的一分钟测试")) << name;
        // The message changes with the filter: with a chapter chosen it speaks of that chapter,
        // not of the whole history.
        selectData(window, "chapterFilter", QVariant::fromValue(drill::Chapter::BassNaturals));
        EXPECT_EQ(bestScore(window), QStringLiteral("最佳成绩：这一章节还没有完成的一分钟测试")) << name;
    }
}

TEST_F(ProgressWindowTest, ShowsTheTestsTheLinesAndEachChaptersBest)
{
    using drill::Chapter;
    using notara::testing::minuteTest;
    using notara::testing::writeLineSession;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    const QDateTime now = QDateTime::currentDateTime();
    {
        HistoryDatabase db(path);
        // Gives the history one run of single notes, which is what the runs chart counts below,
        // and a usual pace for weak notes to be measured against.
        writeTenNotes(db, 0);
        writeLineSession(db, minuteTest(Chapter::AllNotes, now.addDays(-3), 30));
        writeLineSession(db, minuteTest(Chapter::AllNotes, now.addDays(-2), 45));
        writeLineSession(db, minuteTest(Chapter::TrebleNaturals, now.addDays(-1), 20));
        writeLineSession(db, {RunMode::Lines, Chapter::AllNotes, now.addDays(-2).addSecs(120),
                              {60, 62, 64, 65, 67, 69, 71, 71, 71, 72}, {64, 71}, 900, true});
        writeLineSession(db, {RunMode::Lines, Chapter::TrebleNaturals, now.addDays(-1).addSecs(120),
                              {67, 69, 71, 72}, {}, 1200, false});
    }
    ProgressWindow window(path, &charts);
    selectData(window, "periodFilter", int(Period::All));
    window.show();
    saveScreenshot(window, "progress-reading");
    EXPECT_EQ(chartPoints(window), 1) << "the runs chart is for single notes";
    EXPECT_EQ(readingChart(window)->testPointCount(), 3);
    // The tests lie on three days but the lines on two, so the days counted are those with lines.
    EXPECT_EQ(readingChart(window)->dayPointCount(), 2);
    // The best is taken per chapter: 45 wins over 30 for all notes, and the treble chapter has its
    // 20. The bass chapter has no test and is left out of the text.
    EXPECT_EQ(bestScore(window), QStringLiteral("最佳成绩（每分钟音符数）：全部谱号 45 · 高音谱号练习 20"));
    // B4 was only ever read in lines, which show no picture: its name stands in.
    bool namedB4 = false;
    for (int i = 0; i < 10; ++i) {
        auto* weak = window.findChild<QLabel*>(QStringLiteral("weakNote%1").arg(i));
        // Weak notes come in no order the test relies on, so all ten places are searched and an
        // absent label is passed over.
        if (weak && weak->toolTip() == QStringLiteral("B4")) {
            namedB4 = true;
            EXPECT_TRUE(weak->pixmap().isNull());
            EXPECT_EQ(weak->text(), QStringLiteral("B4"));
        }
    }
    EXPECT_TRUE(namedB4);

    struct Case {
        Chapter chapter;
        int tests;
        int days;
        const char* best;
    };
    const Case cases[] = {
        {Chapter::AllNotes, 2, 1, "最佳成绩：每分钟 45 个音符"},
        {Chapter::TrebleNaturals, 1, 1, "最佳成绩：每分钟 20 个音符"},
        {Chapter::BassNaturals, 0, 0, "最佳成绩：这一章节还没有完成的一分钟测试"},
    };
    // The same window is switched from chapter to chapter, so leftovers from the previous choice
    // would show as wrong counts. The 2 and 1 tests add up to the 3 seen without a filter, and the
    // bass chapter must bring the charts back to nothing.
    for (const Case& c : cases) {
        selectData(window, "chapterFilter", QVariant::fromValue(c.chapter));
        EXPECT_EQ(readingChart(window)->testPointCount(), c.tests) << drill::chapterCode(c.chapter);
        EXPECT_EQ(readingChart(window)->dayPointCount(), c.days) << drill::chapterCode(c.chapter);
        EXPECT_EQ(bestScore(window), QString::fromUtf8(c.best)) << drill::chapterCode(c.chapter);
    }
}
