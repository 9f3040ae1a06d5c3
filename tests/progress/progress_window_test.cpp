// The progress window over a realistic history: what it shows, its filters,
// the measure switch, the export and a refresh after a run. With
// NOTARA_PROGRESS_SCREENSHOTS set to a folder it also saves what it drew.
#include "HistoryFixture.h"
#include "drill/Pitch.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryQueries.h"
#include "progress/KeyboardHeatMap.h"
#include "progress/ProgressChart.h"
#include "progress/ProgressWindow.h"
#include "progress/WeakNoteWeights.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace notara;
using namespace notara::progress;

namespace {

class ProgressWindowTest : public ::testing::Test {
protected:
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

    void selectData(ProgressWindow& window, const char* name, int value)
    {
        auto* box = window.findChild<QComboBox*>(QString::fromLatin1(name));
        box->setCurrentIndex(box->findData(value));
    }
    int chartPoints(ProgressWindow& window) { return window.findChild<ProgressChart*>(QStringLiteral("chart"))->pointCount(); }

    void saveScreenshot(QWidget& window, const char* name)
    {
        const QString folder = qEnvironmentVariable("NOTARA_PROGRESS_SCREENSHOTS");
        if (!folder.isEmpty())
            window.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    static inline QTemporaryDir* s_dir = nullptr;
};

} // namespace

TEST_F(ProgressWindowTest, ShowsEveryKeyAndTheTenWeakestAsTheirPictures)
{
    ProgressWindow window(historyPath());
    selectData(window, "periodFilter", int(Period::All));
    window.show();
    saveScreenshot(window, "progress-accuracy");

    EXPECT_EQ(window.windowTitle(), QStringLiteral("学习进度"));
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("overview"))->text().contains(QStringLiteral("30 次练习")));
    auto* heatMap = window.findChild<KeyboardHeatMap*>(QStringLiteral("heatMap"));
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note)
        EXPECT_TRUE(heatMap->keyColour(note).isValid()) << note;

    // The learner of the fixture is weak on ledger lines and the bass clef.
    int expectedWeak = 0;
    for (int i = 0; i < 10; ++i) {
        auto* picture = window.findChild<QLabel*>(QStringLiteral("weakNote%1").arg(i));
        ASSERT_NE(picture, nullptr) << i;
        EXPECT_FALSE(picture->pixmap().isNull()) << i;
    }
    const NoteStatsTable stats = HistoryQueries(historyPath()).noteStats(window.filter());
    for (const NoteStats& entry : weakestNotes(stats, 10))
        expectedWeak += notara::testing::onLedgerLine(entry.lastPicture) || !drill::isTreblePicture(entry.lastPicture) ? 1 : 0;
    EXPECT_GE(expectedWeak, 8);
}

TEST_F(ProgressWindowTest, FiltersByPeriodAndChapter)
{
    ProgressWindow window(historyPath());
    selectData(window, "periodFilter", int(Period::All));
    EXPECT_EQ(chartPoints(window), 30);
    selectData(window, "periodFilter", int(Period::Week));
    const int lastWeek = chartPoints(window);
    EXPECT_GE(lastWeek, 6);
    EXPECT_LE(lastWeek, 8);
    selectData(window, "chapterFilter", 2);
    saveScreenshot(window, "progress-week-bass-clef");
    HistoryFilter bassWeek;
    bassWeek.period = Period::Week;
    bassWeek.chapter = 2;
    EXPECT_EQ(chartPoints(window), int(HistoryQueries(historyPath()).runs(bassWeek).size()));
    EXPECT_LT(chartPoints(window), lastWeek);
}

TEST_F(ProgressWindowTest, SwitchesTheKeysToAnswerTime)
{
    ProgressWindow window(historyPath());
    auto* heatMap = window.findChild<KeyboardHeatMap*>(QStringLiteral("heatMap"));
    std::vector<QRgb> byAccuracy;
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note)
        byAccuracy.push_back(heatMap->keyColour(note).rgb());
    QTest::mouseClick(window.findChild<QRadioButton*>(QStringLiteral("byTime")), Qt::LeftButton);
    EXPECT_EQ(heatMap->measure(), KeyboardHeatMap::Measure::AnswerTime);
    int changed = 0;
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note)
        changed += heatMap->keyColour(note).rgb() != byAccuracy[note - drill::LowestNote] ? 1 : 0;
    EXPECT_GT(changed, 30);
    window.show();
    saveScreenshot(window, "progress-answer-time");
}

TEST_F(ProgressWindowTest, ExportsTheFilteredAnswersWhereTheLearnerChose)
{
    ProgressWindow window(historyPath());
    selectData(window, "periodFilter", int(Period::All));
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("answers.csv"));
    window.setExportFileChooser([&](QWidget*) { return target; });
    window.exportAnswers();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.startsWith("run,time,chapter,note,note_name,picture,answered_note,outcome,response_ms,input\r\n"));
    EXPECT_EQ(csv.count("\r\n"), 3001);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("exportStatus"))->text().contains(QStringLiteral("已导出")));

    window.setExportFileChooser([](QWidget*) { return QString(); });
    window.exportAnswers();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(ProgressWindowTest, ARefreshShowsTheRunJustFinished)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.sqlite"));
    HistoryDatabase db(path);
    ProgressWindow window(path);
    EXPECT_EQ(chartPoints(window), 0);
    EXPECT_TRUE(window.findChild<QLabel*>(QStringLiteral("overview"))->text().contains(QStringLiteral("还没有")));

    db.startRun({QDateTime::currentDateTime(), 0, 4, AnswerInput::Mouse});
    AnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = 60;
    answer.picture = 160;
    answer.answeredNote = 60;
    answer.outcome = AnswerOutcome::Right;
    answer.responseMs = 900;
    db.recordAnswer(answer);
    db.finishRun({QDateTime::currentDateTime(), 1, 0, false});
    window.refresh();
    EXPECT_EQ(chartPoints(window), 1);
}
