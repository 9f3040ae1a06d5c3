// The practice run's rules against a view that records what it is asked to
// show, with the real timers whose time-outs the test plays itself; then the
// few things only the whole window shows: a click on a key reaching the judge,
// the reveal drawn and sounded through the real keyboard, the menus and the
// start button.
#include "app/MainWindow.h"
#include "core/Error.h"
#include "drill/NotePicker.h"
#include "drill/NotePictures.h"
#include "widgets/PictureBox.h"
#include "core/Pitch.h"
#include "drill/PracticeRun.h"
#include "drill/PracticeTimers.h"
#include "drill/RandomSource.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"
#include "midi/MidiDevices.h"
#include "midi/MidiKeyboardInput.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

using notara::app::MainWindow;
using notara::AnswerInput;
using notara::drill::Chapter;
using notara::drill::NotePicture;
using notara::drill::PracticeRun;
using notara::keyboard::KeySource;
using notara::widgets::PictureButton;
using notara::testing::FakePlatform;
using Bytes = notara::testing::FakeMidiBackend::Bytes;

namespace {

// Holds what the run shows as a screen would, and logs the key presses and
// releases it asks for. One kind of call can be made to fail.
class RecordingView final : public notara::drill::PracticeView {
public:
    void setRunning(bool on) override { running = on; }
    void showStartSkin() override { skin = QStringLiteral("start"); }
    void showStopSkin() override { skin = QStringLiteral("stop"); }
    void showMark(bool right) override { mark = right ? QStringLiteral("right") : QStringLiteral("wrong"); }
    void hideMark() override { mark = QStringLiteral("-"); }
    void showRightCount(int count) override { rightLabel = count; }
    void showWrongCount(int count) override { wrongLabel = count; }
    void showNotePictures(const NotePicture& picture) override
    {
        staff = QString::number(picture.note);
        failIf(QStringLiteral("pictures"));
    }
    void showNoteName(int note) override { shownName = note; }
    void showIdlePictures() override { staff = QStringLiteral("idle"); }
    void pressKey(int note) override
    {
        keys << QStringLiteral("press %1").arg(note);
        failIf(QStringLiteral("press"));
    }
    void releaseKey(int note) override
    {
        keys << QStringLiteral("release %1").arg(note);
        failIf(QStringLiteral("release"));
    }

    bool running = false;
    QString skin = QStringLiteral("start");
    QString mark = QStringLiteral("-");
    int rightLabel = 0;
    int wrongLabel = 0;
    QString staff = QStringLiteral("idle");
    int shownName = 0;
    QStringList keys;
    QString failOn;

private:
    void failIf(const QString& call)
    {
        if (call == failOn)
            throw notara::Error(QStringLiteral("The device was removed."));
    }
};

// A run with the recording view, the real timers and a fixed seed. Nothing
// runs the event loop, so a timer only says whether it is due.
struct RunRig {
    void startFirstNote()
    {
        run.start();
        run.onAdvance();
    }
    int wrongNote() const { return run.target() == 60 ? 61 : 60; }
    QString timerState() const
    {
        return QStringLiteral("advance %1 answer %2")
            .arg(timers.advanceTimer()->isActive() ? "on" : "off", timers.answerTimer()->isActive() ? "on" : "off");
    }
    // What a learner sees and what runs, in one line.
    QString summary() const
    {
        return QStringLiteral("right %1 wrong %2 turn %3 | labels %4/%5 | mark %6 | %7")
            .arg(run.rightCount())
            .arg(run.wrongCount())
            .arg(run.turnCount())
            .arg(view.rightLabel)
            .arg(view.wrongLabel)
            .arg(view.mark, timerState());
    }

    notara::drill::FixedSeedRandom random{1};
    notara::drill::PracticeTimers timers;
    RecordingView view;
    PracticeRun run{random, timers, view};
};

} // namespace

struct RunStep {
    const char* action; // start, target, wrong, timeout, advance, stop
    const char* expected;
};

TEST(PracticeRunRules, WalksTheStateTable)
{
    const RunStep steps[] = {
        {"start", "right 0 wrong 0 turn 0 | labels 0/0 | mark - | advance on answer off"},
        // A click in the lead-in is judged against no note.
        {"wrong", "right 0 wrong 0 turn 0 | labels 0/0 | mark wrong | advance on answer off"},
        {"advance", "right 0 wrong 0 turn 1 | labels 0/0 | mark - | advance off answer on"},
        // Two right clicks count twice; each restarts the advance.
        {"target", "right 1 wrong 0 turn 1 | labels 0/0 | mark right | advance on answer off"},
        {"target", "right 2 wrong 0 turn 1 | labels 0/0 | mark right | advance on answer off"},
        {"advance", "right 2 wrong 0 turn 2 | labels 2/0 | mark - | advance off answer on"},
        // Wrong then right: one right, no wrong.
        {"wrong", "right 2 wrong 0 turn 2 | labels 2/0 | mark wrong | advance on answer off"},
        {"target", "right 3 wrong 0 turn 2 | labels 2/0 | mark right | advance on answer off"},
        {"advance", "right 3 wrong 0 turn 3 | labels 3/0 | mark - | advance off answer on"},
        // Right then wrong: one right and one wrong.
        {"target", "right 4 wrong 0 turn 3 | labels 3/0 | mark right | advance on answer off"},
        {"wrong", "right 4 wrong 0 turn 3 | labels 3/0 | mark wrong | advance on answer off"},
        {"advance", "right 4 wrong 1 turn 4 | labels 4/1 | mark - | advance off answer on"},
        // Time out: the right key is revealed and a wrong is counted.
        {"timeout", "right 4 wrong 1 turn 4 | labels 4/1 | mark - | advance on answer off"},
        {"advance", "right 4 wrong 2 turn 5 | labels 4/2 | mark - | advance off answer on"},
        // A right click in the 200 ms after a time-out still counts as right.
        {"timeout", "right 4 wrong 2 turn 5 | labels 4/2 | mark - | advance on answer off"},
        {"target", "right 5 wrong 2 turn 5 | labels 4/2 | mark right | advance on answer off"},
        {"advance", "right 5 wrong 2 turn 6 | labels 5/2 | mark - | advance off answer on"},
        // A right answer in the last 200 ms before a stop is not on the label.
        {"target", "right 6 wrong 2 turn 6 | labels 5/2 | mark right | advance on answer off"},
        {"stop", "right 0 wrong 0 turn 0 | labels 5/2 | mark - | advance off answer off"},
    };
    RunRig rig;
    for (const RunStep& step : steps) {
        const QString action = QLatin1String(step.action);
        if (action == "start")
            rig.run.start();
        else if (action == "target")
            rig.run.judge(rig.run.target(), AnswerInput::Mouse);
        else if (action == "wrong")
            rig.run.judge(rig.wrongNote(), AnswerInput::Mouse);
        else if (action == "timeout")
            rig.run.onAnswerTimeout();
        else if (action == "advance")
            rig.run.onAdvance();
        else if (action == "stop")
            rig.run.stop();
        EXPECT_EQ(rig.summary(), QLatin1String(step.expected)) << "after " << step.action;
    }
}

TEST(PracticeRunRules, TimeOutPressesTheRightKeyAndTheAdvanceReleasesIt)
{
    RunRig rig;
    rig.startFirstNote();
    const int target = rig.run.target();
    ASSERT_TRUE(notara::isKeyboardNote(target));
    rig.run.onAnswerTimeout();
    EXPECT_EQ(rig.view.keys, QStringList{QStringLiteral("press %1").arg(target)});
    rig.run.onAdvance();
    EXPECT_EQ(rig.view.keys,
              QStringList({QStringLiteral("press %1").arg(target), QStringLiteral("release %1").arg(target)}));
    EXPECT_EQ(rig.run.wrongCount(), 1);
}

// A wrong answer reveals nothing; the advance still asks for the target's
// release, which on the window sends only the All Notes Off.
TEST(PracticeRunRules, WrongClickDoesNotShowTheRightKey)
{
    RunRig rig;
    rig.startFirstNote();
    const int target = rig.run.target();
    rig.run.judge(rig.wrongNote(), AnswerInput::Mouse);
    EXPECT_TRUE(rig.view.keys.isEmpty());
    rig.run.onAdvance();
    EXPECT_EQ(rig.view.keys, QStringList{QStringLiteral("release %1").arg(target)});
    EXPECT_EQ(rig.run.wrongCount(), 1);
}

// A stop in the 200 ms after a time-out: no later advance will release the
// revealed key, so the stop does, whichever way it comes.
class StopWhileRevealing : public ::testing::TestWithParam<const char*> { };

TEST_P(StopWhileRevealing, ReleasesTheKeyAndHidesTheMark)
{
    RunRig rig;
    rig.startFirstNote();
    rig.run.judge(rig.wrongNote(), AnswerInput::Mouse);
    rig.run.onAdvance();
    const int target = rig.run.target();
    rig.run.onAnswerTimeout();
    rig.run.judge(rig.wrongNote(), AnswerInput::Mouse); // the mark shows
    rig.view.keys.clear();

    if (QLatin1String(GetParam()) == QLatin1String("stop"))
        rig.run.stop();
    else
        rig.run.toggle();

    EXPECT_EQ(rig.view.keys, QStringList{QStringLiteral("release %1").arg(target)});
    EXPECT_EQ(rig.view.mark, QStringLiteral("-")) << "the mark is gone with the run";
    EXPECT_FALSE(rig.run.isRunning());
    EXPECT_FALSE(rig.view.running);
    EXPECT_EQ(rig.view.skin, QStringLiteral("start"));
    EXPECT_EQ(rig.timerState(), QStringLiteral("advance off answer off"));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopWhileRevealing, ::testing::Values("stop", "toggle"));

TEST(PracticeRunRules, StopAfterTheRevealWasAnsweredReleasesNothing)
{
    RunRig rig;
    rig.startFirstNote();
    rig.run.onAnswerTimeout();
    rig.run.judge(rig.run.target(), AnswerInput::Mouse); // right, in the 200 ms after the time-out
    rig.view.keys.clear();
    rig.run.stop();
    EXPECT_TRUE(rig.view.keys.isEmpty()) << "the learner's own release lifts that key";
}

TEST(PracticeRunRules, JudgesExactlyOneHundredNotesThenStopsItself)
{
    RunRig rig;
    rig.run.toggle(); // the start button
    EXPECT_TRUE(rig.view.running);
    EXPECT_EQ(rig.view.skin, QStringLiteral("stop"));

    int judged = 0;
    rig.run.onAdvance();
    while (rig.run.isRunning() && judged < 200) {
        // Every third note is answered right, the others time out.
        if (judged % 3 == 0)
            rig.run.judge(rig.run.target(), AnswerInput::Mouse);
        else
            rig.run.onAnswerTimeout();
        ++judged;
        rig.run.onAdvance();
    }
    EXPECT_EQ(judged, PracticeRun::TurnsPerRun);
    EXPECT_EQ(rig.view.rightLabel, 34);
    EXPECT_EQ(rig.view.wrongLabel, 66);
    EXPECT_EQ(rig.run.rightCount(), 0);
    EXPECT_EQ(rig.run.turnCount(), 0);
    EXPECT_EQ(rig.run.target(), 0);
    EXPECT_FALSE(rig.view.running);
    EXPECT_EQ(rig.view.skin, QStringLiteral("start"));
    EXPECT_EQ(rig.timerState(), QStringLiteral("advance off answer off"));
    EXPECT_EQ(rig.view.staff, QStringLiteral("idle")) << "the 101st note is never left on the staff";
}

struct JudgeCase {
    const char* name;
    bool running;
    int note;
    AnswerInput input;
    int shownName;   // the name a click outside a run shows
    bool answered;   // taken as the answer to the note on the staff
};

class JudgeOutsideAndInsideARun : public ::testing::TestWithParam<JudgeCase> { };

// A MIDI keyboard answers only during a run; outside one a click or a key of
// the computer keyboard shows the note's name, and counts nothing.
TEST_P(JudgeOutsideAndInsideARun, AnswersOrShowsTheName)
{
    const JudgeCase c = GetParam();
    RunRig rig;
    if (c.running)
        rig.startFirstNote();
    rig.run.judge(c.note, c.input);
    EXPECT_EQ(rig.view.shownName, c.shownName);
    EXPECT_EQ(rig.run.answeredNote(), c.answered ? c.note : 0);
    EXPECT_EQ(rig.view.mark != QStringLiteral("-"), c.answered);
    EXPECT_EQ(rig.view.staff, c.running ? QString::number(rig.run.target()) : QStringLiteral("idle"));
    if (!c.running) {
        EXPECT_EQ(rig.run.rightCount() + rig.run.wrongCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeOutsideAndInsideARun,
    ::testing::Values(JudgeCase{"idleClick", false, 61, AnswerInput::Mouse, 61, false},
                      JudgeCase{"idleComputerKey", false, 61, AnswerInput::ComputerKeyboard, 61, false},
                      JudgeCase{"idleMidi", false, 61, AnswerInput::Midi, 0, false},
                      JudgeCase{"idleOffTheKeyboard", false, 35, AnswerInput::Mouse, 0, false},
                      JudgeCase{"runningClick", true, 61, AnswerInput::Mouse, 0, true},
                      JudgeCase{"runningMidi", true, 61, AnswerInput::Midi, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PracticeRunRules, AChapterChangeAppliesFromTheNextNoteDrawn)
{
    RunRig rig;
    std::vector<Chapter> asked;
    rig.run.setTargetPicker([&](Chapter chapter, notara::drill::RandomSource& random) {
        asked.push_back(chapter);
        return notara::drill::pickTarget(chapter, random);
    });
    rig.startFirstNote();
    const NotePicture first = rig.run.targetPicture();
    rig.run.setChapter(Chapter::BassNaturals);
    EXPECT_EQ(rig.run.targetPicture(), first) << "the note on the staff stays";
    for (int turn = 0; turn < 30; ++turn) {
        rig.run.onAnswerTimeout();
        rig.run.onAdvance();
        EXPECT_TRUE(notara::drill::chapterAccepts(Chapter::BassNaturals, rig.run.targetPicture()))
            << rig.run.target();
    }
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0], Chapter::AllNotes);
    EXPECT_EQ(asked[1], Chapter::BassNaturals);
}

TEST(PracticeRunRules, SpeedAppliesFromTheNextNote)
{
    RunRig rig;
    rig.startFirstNote();
    QTimer* answer = rig.timers.answerTimer();
    EXPECT_EQ(answer->interval(), 4000);
    rig.run.setSpeed(300);
    EXPECT_EQ(answer->interval(), 4000) << "the note on screen keeps its time";
    EXPECT_TRUE(answer->isActive());
    rig.run.judge(rig.run.target(), AnswerInput::Mouse);
    rig.run.onAdvance();
    EXPECT_EQ(answer->interval(), 300000);
}

TEST(PracticeRunRules, AnswerTimeOfASpeed)
{
    const std::pair<int, int> cases[] = {
        {2, 2000}, {9, 9000}, {300, 300000},
        // Never a time that does not run out, nor one the timer cannot hold.
        {0, 4000}, {-5, 4000}, {INT_MAX, INT_MAX / 1000 * 1000}};
    for (const auto& [seconds, milliseconds] : cases)
        EXPECT_EQ(PracticeRun::answerTimeFor(seconds), milliseconds) << seconds << " s";
}

// A key press or a picture that fails must not stall the run: the timers are
// switched, the turn closes and the next note comes, and the failure is
// raised once afterwards.
TEST(PracticeRunRules, AFailingViewNeverStallsTheRun)
{
    RunRig rig;
    rig.startFirstNote();

    rig.view.failOn = QStringLiteral("press");
    EXPECT_THROW(rig.run.onAnswerTimeout(), notara::Error);
    EXPECT_EQ(rig.timerState(), QStringLiteral("advance on answer off"));

    rig.view.failOn = QStringLiteral("release");
    const int first = rig.run.target();
    EXPECT_THROW(rig.run.onAdvance(), notara::Error);
    EXPECT_EQ(rig.view.keys,
              QStringList({QStringLiteral("press %1").arg(first), QStringLiteral("release %1").arg(first)}));
    EXPECT_EQ(rig.run.wrongCount(), 1);
    EXPECT_EQ(rig.run.turnCount(), 2);
    EXPECT_EQ(rig.view.staff, QString::number(rig.run.target()));
    EXPECT_EQ(rig.timerState(), QStringLiteral("advance off answer on"));

    rig.view.failOn = QStringLiteral("pictures");
    rig.run.judge(rig.run.target(), AnswerInput::Mouse);
    EXPECT_THROW(rig.run.onAdvance(), notara::Error);
    EXPECT_EQ(rig.run.turnCount(), 3);
    EXPECT_EQ(rig.view.rightLabel, 1);
    EXPECT_EQ(rig.timerState(), QStringLiteral("advance off answer on"));

    // A stop whose release fails still ends the run.
    rig.view.failOn = QStringLiteral("release");
    rig.run.onAnswerTimeout();
    EXPECT_THROW(rig.run.stop(), notara::Error);
    EXPECT_FALSE(rig.run.isRunning());
    EXPECT_FALSE(rig.view.running);
    EXPECT_EQ(rig.run.turnCount(), 0);
    EXPECT_EQ(rig.view.staff, QStringLiteral("idle"));
}

namespace {

// A main window with an open output that records every byte it is sent,
// and the MIDI keyboards it is given.
struct WindowRig {
    explicit WindowRig(const QStringList& inputs = {})
    {
        fake.midi.inputs = inputs;
        fake.midi.outputs = {"Synth"};
        form = std::make_unique<MainWindow>(fake.platform);
        fake.midi.sent.clear();
    }

    QTimer* timer(const char* name) { return form->findChild<QTimer*>(QLatin1String(name)); }
    QLabel* label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name)); }
    template <typename T = QWidget>
    T* widget(const char* name) { return form->findChild<T*>(QLatin1String(name)); }
    QAction* action(const char* name) { return form->findChild<QAction*>(QLatin1String(name)); }
    PracticeRun& run() { return form->practiceRun(); }
    notara::keyboard::KeyboardView* keys() { return form->pianoKeyboard().view(); }
    // A left click on the key, as the learner's mouse gives it.
    void click(int note) { QTest::mouseClick(keys(), Qt::LeftButton, {}, keys()->pointOn(note)); }
    int wrongNote() { return run().target() == 60 ? 61 : 60; }
    bool drawnPressed(int note) { return keys()->pictureOf(note) == form->pianoKeyboard().skin().pressed(note); }
    bool drawnAtRest(int note) { return keys()->pictureOf(note) == form->pianoKeyboard().skin().rest(note); }
    QString mark()
    {
        auto* shown = widget<PictureButton>("answerMark");
        if (shown->isHidden())
            return QStringLiteral("-");
        return shown->imageNormal() == widget<PictureButton>("rightIcon")->imageNormal() ? QStringLiteral("right")
                                                                                         : QStringLiteral("wrong");
    }
    // Messages from the MIDI keyboard, as its driver hands them over.
    void playOnMidiKeyboard(const std::vector<Bytes>& messages)
    {
        fake.midi.injectFromDriverThread(messages);
        form->midiDevices().readInput();
    }

    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

} // namespace

TEST(PracticeRunInTheWindow, AClickOnAKeyReachesTheJudge)
{
    WindowRig rig;
    auto* name = rig.widget<notara::widgets::PictureBox>("namePicture");
    auto* staff = rig.widget<notara::widgets::PictureBox>("staffPicture");
    const QImage staffBefore = staff->picture();
    rig.click(61);
    EXPECT_EQ(name->picture(), notara::drill::loadNotePicture(QStringLiteral("YINFU561")))
        << "idle, a click shows the key's name";
    EXPECT_EQ(staff->picture(), staffBefore);
    EXPECT_EQ(rig.mark(), QStringLiteral("-"));

    rig.action("startAction")->trigger();
    rig.run().onAdvance();
    rig.click(rig.wrongNote());
    EXPECT_EQ(rig.mark(), QStringLiteral("wrong"));
    rig.click(rig.run().target());
    EXPECT_EQ(rig.mark(), QStringLiteral("right"));
    EXPECT_EQ(rig.run().answeredNote(), rig.run().target());
    rig.run().onAdvance();
    EXPECT_EQ(rig.label("rightCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(rig.label("wrongCount")->text(), QStringLiteral("0"));
    EXPECT_TRUE(rig.fake.dialogs.shown.empty());
}

TEST(PracticeRunInTheWindow, TheRevealDrawsAndSoundsTheKeyUntilTheAdvance)
{
    WindowRig rig;
    rig.run().start();
    rig.run().onAdvance();
    const int target = rig.run().target();
    rig.fake.midi.sent.clear();
    rig.run().onAnswerTimeout();
    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xC0, 0x00}, {0xB0, 0x7B, 0x00},
                                                      {0x90, static_cast<std::uint8_t>(target), 0x7F}}));
    EXPECT_EQ(rig.form->pianoKeyboard().model().sourceOf(target), KeySource::Reveal);
    EXPECT_TRUE(rig.drawnPressed(target));

    rig.fake.midi.sent.clear();
    rig.run().onAdvance();
    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}}));
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(target));
    EXPECT_TRUE(rig.drawnAtRest(target));
}

// The learner's own click on the revealed key takes over from the reveal:
// its release lifts the key, and a stop then has nothing left to release.
TEST(PracticeRunInTheWindow, AClickOnTheRevealedKeyLiftsIt)
{
    WindowRig rig;
    rig.run().start();
    rig.run().onAdvance();
    const int target = rig.run().target();
    rig.run().onAnswerTimeout();
    rig.click(target);
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(target));
    rig.fake.midi.sent.clear();
    rig.run().stop();
    EXPECT_TRUE(rig.fake.midi.sent.empty());
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(target));
}

// An assistive tool's press is a click alone, with no release of its own:
// the revealed key it answers must not stay down for the rest of the run.
TEST(PracticeRunInTheWindow, AnAssistiveClickOnTheRevealedKeyLeavesNoKeyDown)
{
    WindowRig rig;
    rig.run().start();
    rig.run().onAdvance();
    const int target = rig.run().target();
    rig.run().onAnswerTimeout();
    rig.keys()->clickKey(target);
    EXPECT_EQ(rig.mark(), QStringLiteral("right"));
    rig.run().onAdvance();
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(target)) << "key " << target << " is still down";
    EXPECT_TRUE(rig.drawnAtRest(target));
    rig.run().stop();
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(target)) << "key " << target << " outlives the run";
}

class StopWhileRevealingInTheWindow : public ::testing::TestWithParam<const char*> { };

TEST_P(StopWhileRevealingInTheWindow, ReleasesTheKeyAndHidesTheMark)
{
    WindowRig rig;
    rig.form->show();
    rig.run().start();
    rig.run().onAdvance();
    const int target = rig.run().target();
    rig.run().onAnswerTimeout();
    ASSERT_TRUE(rig.drawnPressed(target));
    rig.click(rig.wrongNote()); // the mark shows
    rig.fake.midi.sent.clear();

    const QString way = QLatin1String(GetParam());
    if (way == "closingTheWindow") {
        rig.form.reset();
        EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}})) << "before the output closes";
        return;
    }
    if (way == "menu")
        rig.action("stopAction")->trigger();
    else
        QTest::mouseClick(rig.widget("startButton"), Qt::LeftButton);

    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}}));
    EXPECT_TRUE(rig.drawnAtRest(target));
    EXPECT_EQ(rig.mark(), QStringLiteral("-")) << "the mark is gone with the run";
    EXPECT_FALSE(rig.run().isRunning());
}

INSTANTIATE_TEST_SUITE_P(Ways, StopWhileRevealingInTheWindow,
                         ::testing::Values("menu", "startButton", "closingTheWindow"));

TEST(PracticeRunInTheWindow, TheMenusAndTheStartButtonFollowTheRun)
{
    WindowRig rig;
    const auto enabled = [&] {
        return std::tuple(rig.action("startAction")->isEnabled(), rig.action("stopAction")->isEnabled(),
                          rig.action("exitAction")->isEnabled());
    };
    auto* button = rig.widget<PictureButton>("startButton");
    const QImage stopSkin = notara::widgets::ButtonSkin::fromWindowPictures(QStringLiteral("STOPSKIN")).normal;
    const QImage startSkin = notara::widgets::ButtonSkin::fromWindowPictures(QStringLiteral("STARTSKIN")).normal;

    rig.action("startAction")->trigger();
    EXPECT_EQ(enabled(), std::tuple(false, true, false));
    rig.run().onAdvance();
    EXPECT_NE(rig.widget<notara::widgets::PictureBox>("staffPicture")->picture(),
              notara::drill::loadNotePicture(QStringLiteral("STOP")));

    // The start button stops a run started from the menu.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(rig.run().isRunning());
    EXPECT_EQ(enabled(), std::tuple(true, false, true));
    EXPECT_EQ(button->imageNormal(), startSkin);
    EXPECT_FALSE(rig.timer("advanceTimer")->isActive());
    EXPECT_FALSE(rig.timer("answerTimer")->isActive());
    EXPECT_EQ(rig.widget<notara::widgets::PictureBox>("staffPicture")->picture(),
              notara::drill::loadNotePicture(QStringLiteral("STOP")));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(rig.run().isRunning());
    EXPECT_EQ(enabled(), std::tuple(false, true, false));
    EXPECT_EQ(button->imageNormal(), stopSkin);
}

// A MIDI keyboard's key is drawn and passed on at any time, but only a run
// takes it as an answer: outside one it does not show the note's name.
TEST(PracticeRunInTheWindow, AMidiKeyboardAnswersOnlyDuringARun)
{
    for (const bool practising : {false, true}) {
        SCOPED_TRACE(practising ? "during a run" : "idle");
        WindowRig rig({QStringLiteral("Keyboard")});
        auto* name = rig.widget<notara::widgets::PictureBox>("namePicture");
        if (practising) {
            rig.run().start();
            rig.run().onAdvance();
        }
        const QImage nameBefore = name->picture();
        const auto note = static_cast<std::uint8_t>(rig.wrongNote());
        rig.fake.midi.sent.clear();
        rig.playOnMidiKeyboard({{0x90, note, 0x7F}});
        EXPECT_EQ(rig.form->pianoKeyboard().model().sourceOf(note), KeySource::MidiKeyboard);
        EXPECT_TRUE(rig.drawnPressed(note));
        EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0x90, note, 0x7F}})) << "passed on, not sounded again";
        EXPECT_EQ(rig.run().answeredNote(), practising ? note : 0);
        EXPECT_EQ(rig.mark(), practising ? QStringLiteral("wrong") : QStringLiteral("-"));
        EXPECT_EQ(name->picture(), nameBefore);
    }
}

// A stop resets the run, and with it the notes a velocity-127 keyboard holds:
// its All Notes Off then lifts nothing, and the key waits for its Note Off.
TEST(PracticeRunInTheWindow, AResetForgetsTheMidiKeyboardsHeldNotes)
{
    WindowRig rig({QStringLiteral("Keyboard")});
    rig.playOnMidiKeyboard({{0x90, 0x3C, 0x7F}});
    ASSERT_EQ(rig.form->midiDevices().keyboardInput()->heldNotes()[0], 60);
    rig.run().start();
    rig.run().stop();
    EXPECT_EQ(rig.form->midiDevices().keyboardInput()->heldNotes(), (std::array<int, 16>{}));
    rig.playOnMidiKeyboard({{0xB0, 0x7B, 0x00}});
    EXPECT_TRUE(rig.form->pianoKeyboard().model().isDown(60));
    rig.playOnMidiKeyboard({{0x80, 0x3C, 0x40}});
    EXPECT_FALSE(rig.form->pianoKeyboard().model().isDown(60));
}

// A send that the open port rejects, from the run's own timers: each failure
// is shown once, and the run goes on to the next note.
TEST(PracticeRunInTheWindow, RejectedSendsAreShownAndTheRunGoesOn)
{
    WindowRig rig;
    rig.run().start();
    rig.run().onAdvance();
    rig.fake.midi.sendThrows = true;
    rig.timer("answerTimer")->setInterval(0); // due at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.fake.dialogs.shown.empty(); }, 2000));
    EXPECT_EQ(rig.fake.dialogs.shown[0].text, QStringLiteral("The device was removed."));
    EXPECT_TRUE(rig.timer("advanceTimer")->isActive());
    EXPECT_FALSE(rig.timer("answerTimer")->isActive());

    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.run().turnCount() == 2; }, 2000));
    EXPECT_EQ(rig.run().wrongCount(), 1);
    EXPECT_FALSE(rig.timer("advanceTimer")->isActive());
    EXPECT_TRUE(rig.timer("answerTimer")->isActive());
    EXPECT_EQ(rig.fake.dialogs.shown.size(), 2u);
    rig.run().stop();
}
