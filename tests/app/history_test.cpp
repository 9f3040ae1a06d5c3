// The learner's history as the window keeps it: each judged note of a run in
// the file, the line after the run, the weak-note choice and the progress
// window, with a real SQLite file in a throwaway folder.
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "drill/DrillState.h"
#include "keyboard/PianoKey.h"
#include "keyboard/PianoKeyboard.h"
#include "progress/HistoryQueries.h"
#include "progress/HistoryRecorder.h"
#include "progress/ProgressWindow.h"
#include "progress/RunRecorder.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::testing::FakePlatform;
using namespace notara::progress;

namespace {

struct HistoryRig {
    HistoryRig()
    {
        fake.platform.historyPath = fake.folder.filePath(QStringLiteral("data/history.sqlite"));
        form = std::make_unique<MainWindow>(fake.platform);
    }
    const notara::drill::DrillState& state() const { return form->state(); }
    void click(int note) { form->pianoKeyboard().onKeyClicked(form->pianoKeyboard().key(note)); }
    QString summaryLine() { return form->findChild<QLabel*>(QStringLiteral("lblRunSummary"))->text(); }
    void waitForWrites() { form->runRecorder()->history().waitForWrites(); }

    // Plays turns: right, wrong, left to run out, in turn.
    void playTurns(int turns)
    {
        form->practiceRun().start();
        form->practiceRun().onAdvance();
        for (int turn = 0; turn < turns; ++turn) {
            const int target = state().targetNote;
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
    auto* weak = rig.form->findChild<QAction*>(QStringLiteral("capWeak"));
    ASSERT_NE(weak, nullptr);
    EXPECT_EQ(weak->text(), QStringLiteral("薄弱音符练习"));
    weak->trigger();
    EXPECT_EQ(rig.state().chapter, WeakNotesChapter);
    rig.playTurns(30);
    EXPECT_TRUE(notara::drill::isKeyboardNote(rig.state().targetNote));
    rig.form->practiceRun().stop();
    rig.waitForWrites();
    HistoryQueries queries(rig.fake.platform.historyPath);
    const std::vector<RunPoint> runs = queries.runs(HistoryFilter());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].chapter, WeakNotesChapter);
}

TEST(History, TheViewMenuOpensTheProgressWindow)
{
    HistoryRig rig;
    auto* item = rig.form->findChild<QAction*>(QStringLiteral("actProgress"));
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
    form.findChild<QAction*>(QStringLiteral("actProgress"))->trigger();
    EXPECT_EQ(form.progressWindow(), nullptr);
}
