// The learner's history as the window keeps it: each judged note of a run in
// the file, the line after the run, the weak-note choice and the progress
// window, with a real SQLite file in a throwaway folder.
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "midi/MidiDevices.h"
#include "progress/HistoryQueries.h"
#include "progress/HistoryRecorder.h"
#include "progress/ProgressWindow.h"
#include "progress/RunRecorder.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::testing::FakePlatform;
using namespace notara::progress;

namespace {

struct HistoryRig {
    HistoryRig()
    {
        fake.platform.historyPath = fake.folder.filePath(QStringLiteral("data/history.sqlite"));
        // A MIDI keyboard and an output are there, as on a learner's desk.
        fake.midi.inputs = {QStringLiteral("Keyboard")};
        fake.midi.outputs = {QStringLiteral("Synth")};
        form = std::make_unique<MainWindow>(fake.platform);
    }
    const notara::drill::PracticeRun& run() const { return form->practiceRun(); }
    // A left click on the key, as the learner's mouse gives it.
    void click(int note)
    {
        auto* keys = form->pianoKeyboard().view();
        QTest::mouseClick(keys, Qt::LeftButton, {}, keys->pointOn(note));
    }
    QString summaryLine() { return form->findChild<QLabel*>(QStringLiteral("runSummary"))->text(); }
    void waitForWrites() { form->runRecorder()->history().waitForWrites(); }
    // A key of the MIDI keyboard, pressed and let go, as its driver hands it over.
    void playOnMidiKeyboard(int note)
    {
        const auto key = static_cast<std::uint8_t>(note);
        fake.midi.injectFromDriverThread({{0x90, key, 0x50}, {0x80, key, 0x40}});
        form->midiDevices().readInput();
    }
    QString label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name))->text(); }
    // One value per row of a query over the file, joined by spaces.
    QString rows(const QString& sql)
    {
        waitForWrites();
        QStringList values;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
            db.setDatabaseName(fake.platform.historyPath);
            db.open();
            QSqlQuery query(db);
            query.exec(sql);
            while (query.next())
                values << (query.value(0).isNull() ? QStringLiteral("-") : query.value(0).toString());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rows"));
        return values.join(QLatin1Char(' '));
    }

    // Plays turns: right, wrong, left to run out, in turn.
    void playTurns(int turns)
    {
        form->practiceRun().start();
        form->practiceRun().onAdvance();
        for (int turn = 0; turn < turns; ++turn) {
            const int target = run().target();
            if (turn % 3 == 0)
                click(target);
            else if (turn % 3 == 1)
                click(target == 60 ? 61 : 60);
            else
                form->practiceRun().onAnswerTimeout();
            form->practiceRun().onAdvance();
        }
    }

    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

} // namespace

TEST(History, EveryTurnOfARunIsKeptWithItsOutcome)
{
    HistoryRig rig;
    ASSERT_NE(rig.form->runRecorder(), nullptr);
    rig.playTurns(6);
    rig.form->practiceRun().stop();
    rig.waitForWrites();

    HistoryQueries queries(rig.fake.platform.historyPath);
    int answers = 0;
    int right = 0;
    for (const NoteStats& note : queries.noteStats(HistoryFilter())) {
        answers += note.answers;
        right += note.right;
    }
    EXPECT_EQ(answers, 6);
    EXPECT_EQ(right, 2);
    const std::vector<RunPoint> runs = queries.runs(HistoryFilter());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].right, 2);
    EXPECT_EQ(runs[0].wrong, 4);
    EXPECT_FALSE(rig.summaryLine().isEmpty()) << "the run is summed up beside the counts";
    EXPECT_TRUE(rig.fake.dialogs.shown.empty()) << "nothing pops up after a run";
}

TEST(History, ARunStoppedBeforeItsFirstNoteKeepsNoAnswers)
{
    HistoryRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().stop();
    rig.waitForWrites();
    HistoryQueries queries(rig.fake.platform.historyPath);
    int answers = 0;
    for (const NoteStats& note : queries.noteStats(HistoryFilter()))
        answers += note.answers;
    EXPECT_EQ(answers, 0);
}

TEST(History, TheWeakNoteChoiceIsAChapterOfTheMenuAndDrawsFromTheHistory)
{
    HistoryRig rig;
    auto* weak = rig.form->findChild<QAction*>(QStringLiteral("chapterWeakNotes"));
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->text(), QStringLiteral("薄弱音符练习"));
    weak->trigger();
    EXPECT_EQ(rig.run().chapter(), notara::drill::Chapter::WeakNotes);
    rig.playTurns(30);
    EXPECT_TRUE(notara::isKeyboardNote(rig.run().target()));
    rig.form->practiceRun().stop();
    rig.waitForWrites();
    HistoryQueries queries(rig.fake.platform.historyPath);
    const std::vector<RunPoint> runs = queries.runs(HistoryFilter());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].chapter, notara::drill::Chapter::WeakNotes);
}

TEST(History, TheViewMenuOpensTheProgressWindow)
{
    HistoryRig rig;
    auto* item = rig.form->findChild<QAction*>(QStringLiteral("progressAction"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("学习进度"));
    item->trigger();
    ASSERT_NE(rig.form->progressWindow(), nullptr);
    EXPECT_TRUE(rig.form->progressWindow()->isVisible());
}

TEST(History, WithoutAFileTheDrillRunsAndKeepsNothing)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    EXPECT_EQ(form.runRecorder(), nullptr);
    form.practiceRun().start();
    form.practiceRun().onAdvance();
    form.practiceRun().stop();
    form.findChild<QAction*>(QStringLiteral("progressAction"))->trigger();
    EXPECT_EQ(form.progressWindow(), nullptr);
}

TEST(History, EachAnswerIsStoredWithHowItWasGiven)
{
    HistoryRig rig;
    auto& run = rig.form->practiceRun();
    run.start();
    run.onAdvance();
    rig.playOnMidiKeyboard(rig.run().target());
    run.onAdvance();
    rig.click(rig.run().target());
    run.onAdvance();
    // Left to run out right after a MIDI answer: answered by nobody.
    rig.playOnMidiKeyboard(rig.run().target());
    run.onAdvance();
    run.onAnswerTimeout();
    run.onAdvance();
    run.stop();

    EXPECT_EQ(rig.rows(QStringLiteral("SELECT input FROM answers ORDER BY id")), QStringLiteral("midi mouse midi -"));
    EXPECT_EQ(rig.rows(QStringLiteral("SELECT outcome FROM answers ORDER BY id")),
              QStringLiteral("right right right timeout"));
    EXPECT_EQ(rig.rows(QStringLiteral("SELECT input FROM runs")), QStringLiteral("mixed"));
}

TEST(History, TheStoredRunAndTheLineAfterItCountEachTurnOnce)
{
    HistoryRig rig;
    auto& run = rig.form->practiceRun();
    run.start();
    run.onAdvance();
    const auto wrongKeyFor = [](int target) { return target == 60 ? 61 : 60; };
    // Right, then wrong: the turn ends wrong.
    rig.click(rig.run().target());
    rig.click(wrongKeyFor(rig.run().target()));
    run.onAdvance();
    // Right twice: one right turn.
    rig.click(rig.run().target());
    rig.click(rig.run().target());
    run.onAdvance();
    // Left to run out.
    run.onAnswerTimeout();
    run.onAdvance();
    // Right in the last 200 ms before Stop: the turn never closes.
    rig.click(rig.run().target());
    run.stop();

    // The window's counters stay as they always counted: every right click,
    // shown as they were at the last advance.
    EXPECT_EQ(rig.label("rightCount"), QStringLiteral("3"));
    EXPECT_EQ(rig.label("wrongCount"), QStringLiteral("2"));

    EXPECT_EQ(rig.rows(QStringLiteral("SELECT right_count || '/' || wrong_count FROM runs")), QStringLiteral("1/2"));
    HistoryQueries queries(rig.fake.platform.historyPath);
    const std::vector<RunPoint> points = queries.runs(HistoryFilter());
    ASSERT_EQ(points.size(), 1u);
    const int chartScore = int(std::lround(points[0].scorePercent()));
    EXPECT_EQ(chartScore, 33);
    EXPECT_TRUE(rig.summaryLine().startsWith(QStringLiteral("本次 %1 分").arg(chartScore))) << rig.summaryLine().toStdString();

    // The next run's line weighs itself against that same score.
    run.start();
    run.onAdvance();
    run.onAnswerTimeout();
    run.onAdvance();
    run.stop();
    EXPECT_TRUE(rig.summaryLine().contains(QStringLiteral("低于你平时的 33 分"))) << rig.summaryLine().toStdString();
}

TEST(History, NotesDrawnAfterTheChapterChangesAreFiledUnderTheNewChapter)
{
    HistoryRig rig;
    auto& run = rig.form->practiceRun();
    run.start();
    run.onAdvance();
    rig.click(rig.run().target());
    run.onAdvance();
    // The note on the staff came from the chapter before: it stays there.
    rig.form->findChild<QAction*>(QStringLiteral("chapterBassClef"))->trigger();
    rig.click(rig.run().target());
    run.onAdvance();
    const int bassNote = rig.run().target();
    rig.click(bassNote);
    run.onAdvance();
    run.onAnswerTimeout();
    run.onAdvance();
    run.stop();

    EXPECT_TRUE(notara::isNatural(bassNote) && bassNote <= 67) << bassNote;
    EXPECT_EQ(rig.rows(QStringLiteral("SELECT chapter || ':' || right_count || '/' || wrong_count || ':' || completed"
                                      " FROM runs ORDER BY id")),
              QStringLiteral("0:2/0:0 2:1/1:0"));
    HistoryFilter bass;
    bass.chapter = notara::drill::Chapter::BassNaturals;
    HistoryQueries queries(rig.fake.platform.historyPath);
    int answers = 0;
    for (const NoteStats& note : queries.noteStats(bass))
        answers += note.answers;
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(queries.runs(bass).size(), 1u);
}
