// Reading lines through the window: the practice menu swaps the single
// note's pictures for the line, the start button and the keys reach the line
// run, and the one-minute test ends on its timer.
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "drill/LinePanel.h"
#include "drill/LineRun.h"
#include "drill/LineStaffView.h"
#include "drill/PracticeModes.h"
#include "drill/PracticePanel.h"
#include "drill/PracticeRun.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "support/FakePlatform.h"
#include "widgets/PictureBox.h"
#include "widgets/PictureButton.h"

#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using notara::app::MainWindow;
using notara::drill::LineMode;
using notara::drill::NoteMark;
using notara::drill::Practice;
using notara::testing::FakePlatform;

namespace {

struct Window {
    FakePlatform fake;
    // Declared after the fake because members are built in order and destroyed in reverse: the
    // platform has to exist before the window and outlive it.
    MainWindow form{fake.platform};

    // The item is an action's object name and must exist in the form, as the lookup result is used
    // unchecked.
    void choose(const char* item) { form.findChild<QAction*>(QLatin1String(item))->trigger(); }
    // Goes through a real mouse click at the key's position, so the keyboard view and its
    // connections are exercised along with the line run.
    void click(int note)
    {
        auto* keys = form.pianoKeyboard().view();
        QTest::mouseClick(keys, Qt::LeftButton, {}, keys->pointOn(note));
    }
    QString label(const char* name) { return form.findChild<QLabel*>(QLatin1String(name))->text(); }
    const notara::drill::LineRun& lines() { return form.lineRun(); }
    // Read this afresh before each click: a right key moves the cursor, and finishing a line
    // replaces the notes.
    int target() { return lines().line().notes.at(std::size_t(lines().cursor())).note; }
};

} // namespace

TEST(ReadingLines, ThePracticeMenuSwapsTheNotePicturesForTheLine)
{
    Window w;
    auto& panel = w.form.practicePanel();
    EXPECT_TRUE(w.form.findChild<QAction*>(QStringLiteral("practiceSingleNotes"))->isChecked());
    // The form is never shown in this test, so isVisible would be false for everything;
    // isVisibleTo asks whether the widget would appear if the form did.
    EXPECT_FALSE(w.form.linePanel().isVisibleTo(&w.form));

    w.choose("practiceReadingLines");
    EXPECT_TRUE(w.form.linePanel().isVisibleTo(&w.form));
    EXPECT_FALSE(panel.staffSlot()->isVisibleTo(&w.form));
    EXPECT_FALSE(panel.namePanelButton()->isVisibleTo(&w.form));
    EXPECT_FALSE(w.form.findChild<QAction*>(QStringLiteral("namePanelAction"))->isEnabled());
    EXPECT_FALSE(w.form.findChild<QMenu*>(QStringLiteral("speedMenu"))->isEnabled());

    // Going back must undo the swap, including the action that reading lines had disabled.
    w.choose("practiceSingleNotes");
    EXPECT_FALSE(w.form.linePanel().isVisibleTo(&w.form));
    EXPECT_TRUE(panel.staffSlot()->isVisibleTo(&w.form));
    EXPECT_TRUE(w.form.findChild<QAction*>(QStringLiteral("namePanelAction"))->isEnabled());
}

// The window's picture has a faint staff drawn across it for the single
// notes; beside the line's own staff it would read as a second one.
TEST(ReadingLines, TheLineCoversTheWindowsDrawnStaffAndLeavesTheScoreColumnFree)
{
    Window w;
    auto* summary = w.form.findChild<QLabel*>(QStringLiteral("runSummary"));
    auto* counts = w.form.findChild<QLabel*>(QStringLiteral("rightCount"));
    // Kept from before the switch, to check at the end that returning to single notes puts the
    // summary back exactly.
    const QRect summaryForNotes = summary->geometry();
    w.choose("practiceReadingLines");

    // Grabbing lays the window out, menu bar and all, as showing it would.
    const QImage shot = w.form.grab().toImage();
    const QWidget& panel = w.form.linePanel();
    // Moved into form coordinates so that it can be compared with the labels and used to index the
    // grabbed image. QRect::right is the last column inside the panel, so a label has to start
    // beyond it.
    const QRect onForm(panel.mapTo(&w.form, QPoint(0, 0)), panel.size());
    EXPECT_GT(summary->mapTo(&w.form, QPoint(0, 0)).x(), onForm.right());
    EXPECT_GT(counts->mapTo(&w.form, QPoint(0, 0)).x(), onForm.right());

    // Beside the panel the picture is a smooth gradient: no row stands out
    // from the one above it.
    const int countsLeft = counts->mapTo(&w.form, QPoint(0, 0)).x();
    // Gives the largest jump in grey between vertically adjacent pixels of one column, over the
    // panel's height. It starts one row down because each row is compared with the one above.
    auto largestStep = [&](int x) {
        int largest = 0;
        for (int y = onForm.top() + 1; y <= onForm.bottom(); ++y) {
            const QRgb a = shot.pixel(x, y - 1);
            const QRgb b = shot.pixel(x, y);
            largest = std::max(largest, std::abs(qGray(a) - qGray(b)));
        }
        return largest;
    };
    std::vector<int> striped;
    // Columns under the panel are skipped, since its own staff has lines, and the scan stops where
    // the counts begin, since their text would make jumps too. A jump from grey 200 to 202 still
    // passes as gradient; 200 to 203 marks the column.
    for (int x = 0; x < countsLeft; ++x) {
        if ((x < onForm.left() || x > onForm.right()) && largestStep(x) > 2)
            striped.push_back(x);
    }
    // The message is only evaluated when the check fails, and then the list has at least one
    // entry, so front is valid.
    EXPECT_TRUE(striped.empty()) << striped.size() << " columns show lines, from x " << striped.front();

    w.choose("practiceSingleNotes");
    EXPECT_EQ(summary->geometry(), summaryForNotes);
}

TEST(ReadingLines, KeysPlayTheLineInOrderAndTheCountsFollow)
{
    Window w;
    w.choose("practiceReadingLines");
    w.choose("lineLength4");
    QTest::mouseClick(w.form.practicePanel().startButton(), Qt::LeftButton);
    ASSERT_TRUE(w.lines().isRunning());
    EXPECT_FALSE(w.form.practiceRun().isRunning()) << "the single-note run stays idle";
    ASSERT_EQ(w.lines().line().notes.size(), 4u);
    EXPECT_FALSE(w.form.findChild<QAction*>(QStringLiteral("practiceMinuteTest"))->isEnabled());

    const int first = w.target();
    // Picks a key that cannot be the target: 60, unless the target is 60 itself, then 61. The
    // wrong key must leave the cursor where it is, so the same note can still be corrected.
    w.click(first == 60 ? 61 : 60);
    EXPECT_EQ(w.lines().mark(0), NoteMark::Wrong);
    EXPECT_EQ(w.lines().cursor(), 0);
    EXPECT_EQ(w.label("wrongCount"), QStringLiteral("1"));
    w.click(first);
    EXPECT_EQ(w.lines().mark(0), NoteMark::Corrected);
    EXPECT_EQ(w.lines().cursor(), 1);
    EXPECT_EQ(w.label("rightCount"), QStringLiteral("1"));
    // Starts at 1 because the first note is already played. These three are right at the first try
    // while the first was corrected, which makes rightFirstTime 3 out of 4.
    for (int i = 1; i < 4; ++i)
        w.click(w.target());
    ASSERT_TRUE(w.lines().lastResult().has_value());
    EXPECT_EQ(w.lines().lastResult()->rightFirstTime, 3);
    EXPECT_EQ(w.lines().cursor(), 0) << "the next line follows at once";
    EXPECT_FALSE(w.label("lineResult").isEmpty());

    // The button that started the run also stops it, and stopping this way clears the counts.
    QTest::mouseClick(w.form.practicePanel().startButton(), Qt::LeftButton);
    EXPECT_FALSE(w.lines().isRunning());
    EXPECT_EQ(w.label("rightCount"), QStringLiteral("0"));
}

TEST(ReadingLines, AssistiveToolsReadTheLineAndReadAheadHidesIt)
{
    Window w;
    w.choose("practiceReadingLines");
    w.choose("readAhead2");
    w.form.show();
    w.form.practiceModes().start();
    auto* view = w.form.linePanel().staffView();
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->childCount(), 8);
    // Before the first key is played, all eight notes can still be read by name, whatever the
    // read-ahead setting.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(line->child(i)->text(QAccessible::Name), w.lines().line().notes[std::size_t(i)].written.name());
    EXPECT_TRUE(line->child(0)->state().focused);

    // One right key moves the cursor to 1. With a read-ahead of 2 the notes at 1 and 2 are then
    // hidden and 3 is the first one showing, while the note already played keeps its name.
    w.click(w.target());
    EXPECT_EQ(line->child(0)->text(QAccessible::Name), w.lines().line().notes[0].written.name());
    EXPECT_TRUE(line->child(1)->state().invisible);
    EXPECT_TRUE(line->child(2)->state().invisible);
    EXPECT_FALSE(line->child(3)->state().invisible);
    // Being marked invisible is not enough: the hidden note's name must not give the answer away
    // either.
    EXPECT_NE(line->child(1)->text(QAccessible::Name), w.lines().line().notes[1].written.name());
}

TEST(ReadingLines, TheMinuteTestEndsOnItsTimerWithItsScore)
{
    Window w;
    w.choose("practiceMinuteTest");
    w.form.practiceModes().start();
    auto* end = w.form.findChild<QTimer*>(QStringLiteral("testEndTimer"));
    ASSERT_TRUE(end->isActive());
    // The interval is in milliseconds, so this is the full minute.
    EXPECT_EQ(end->interval(), 60000);
    EXPECT_FALSE(w.label("lineClock").isEmpty());
    for (int i = 0; i < 5; ++i)
        w.click(w.target());
    // Calls the end handler directly instead of waiting for the timer; the checks above cover that
    // the timer is running with the right interval.
    w.form.practiceModes().onTestEnd();
    EXPECT_FALSE(w.lines().isRunning());
    ASSERT_TRUE(w.lines().testResult().has_value());
    // Five right keys with no mistakes score 5. Unlike a run stopped with the button, the finished
    // test leaves its count on display.
    EXPECT_EQ(w.lines().testResult()->score(), 5);
    EXPECT_EQ(w.label("rightCount"), QStringLiteral("5")) << "the test's counts stay up";
    EXPECT_TRUE(w.label("lineClock").isEmpty());
    EXPECT_TRUE(w.label("lineResult").contains(QStringLiteral("5")));
    EXPECT_TRUE(w.form.findChild<QAction*>(QStringLiteral("startAction"))->isEnabled());
}
