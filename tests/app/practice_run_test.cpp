#include "drill/PictureBox.h"
#include "app/MainWindow.h"
#include "keyboard/PianoKeyboard.h"
#include "drill/NotePictures.h"
#include "drill/Pitch.h"
#include "keyboard/PianoKey.h"
#include "midi/MidiDevices.h"
#include "midi/MidiKeyboardInput.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::testing::FakePlatform;
using Bytes = notara::testing::FakeMidiBackend::Bytes;

namespace {

// A main window with an open output that records every byte it is sent,
// and the MIDI keyboards it is given.
struct RunRig {
    explicit RunRig(const QStringList& inputs = {})
    {
        fake.midi.inputs = inputs;
        fake.midi.outputs = {"Synth"};
        form = std::make_unique<MainWindow>(fake.platform);
        fake.midi.sent.clear();
    }

    QTimer* timer(const char* name) { return form->findChild<QTimer*>(QLatin1String(name)); }
    QLabel* label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name)); }
    QWidget* widget(const char* name) { return form->findChild<QWidget*>(QLatin1String(name)); }
    const notara::drill::DrillState& state() { return form->state(); }
    const notara::drill::PracticeRun& run() { return form->practiceRun(); }
    void click(int note) { form->pianoKeyboard().onKeyClicked(form->pianoKeyboard().key(note)); }
    int wrongNote() { return run().target() == 60 ? 61 : 60; }
    // Messages from the MIDI keyboard, as its driver hands them over.
    void playOnMidiKeyboard(const std::vector<Bytes>& messages)
    {
        fake.midi.injectFromDriverThread(messages);
        form->midiDevices().readInput();
    }

    // What a learner sees and what runs, in one line.
    QString summary()
    {
        auto* mark = form->findChild<notara::keyboard::PictureButton*>(QStringLiteral("answerMark"));
        auto* right = form->findChild<notara::keyboard::PictureButton*>(QStringLiteral("rightIcon"));
        const QString markText = mark->isHidden() ? "-" : (mark->imageNormal() == right->imageNormal() ? "right" : "wrong");
        return QStringLiteral("right %1 wrong %2 turn %3 | labels %4/%5 | mark %6 | advance %7 answer %8")
            .arg(run().rightCount())
            .arg(run().wrongCount())
            .arg(run().turnCount())
            .arg(label("rightCount")->text(), label("wrongCount")->text(), markText)
            .arg(timer("advanceTimer")->isActive() ? "on" : "off",
                 timer("answerTimer")->isActive() ? "on" : "off");
    }

    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

QImage pressedSkin(const notara::drill::DrillState& state, int note)
{
    return notara::drill::isNatural(note) ? state.whiteKeyDownPicture : state.blackKeyDownPicture;
}

QImage restSkin(const notara::drill::DrillState& state, int note)
{
    return notara::drill::isNatural(note) ? state.whiteKeyPicture : state.blackKeyPicture;
}

} // namespace

struct RunStep {
    const char* action; // start, target, wrong, timeout, advance, stop, button
    const char* expected;
};

TEST(PracticeRun, WalksTheStateTable)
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
            rig.form->findChild<QAction*>(QStringLiteral("startAction"))->trigger();
        else if (action == "target")
            rig.click(rig.run().target());
        else if (action == "wrong")
            rig.click(rig.wrongNote());
        else if (action == "timeout")
            rig.form->practiceRun().onAnswerTimeout();
        else if (action == "advance")
            rig.form->practiceRun().onAdvance();
        else if (action == "stop")
            rig.form->findChild<QAction*>(QStringLiteral("stopAction"))->trigger();
        EXPECT_EQ(rig.summary(), QLatin1String(step.expected)) << "after " << step.action;
    }
    EXPECT_TRUE(rig.fake.dialogs.shown.empty());
}

TEST(PracticeRun, TimeOutPressesTheRightKeyAndTheAdvanceReleasesIt)
{
    RunRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    const int target = rig.run().target();
    rig.fake.midi.sent.clear();
    rig.form->practiceRun().onAnswerTimeout();
    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xC0, 0x00}, {0xB0, 0x7B, 0x00},
                                                      {0x90, static_cast<std::uint8_t>(target), 0x7F}}));
    EXPECT_EQ(rig.form->pianoKeyboard().key(target)->imageNormal(), pressedSkin(rig.state(), target));

    rig.fake.midi.sent.clear();
    rig.form->practiceRun().onAdvance();
    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}}));
    EXPECT_EQ(rig.form->pianoKeyboard().key(target)->imageNormal(), restSkin(rig.state(), target));
    EXPECT_EQ(rig.run().wrongCount(), 1);
}

// A stop in the 200 ms after a time-out: no later advance will release the
// revealed key, so the stop does, whichever way it comes.
class StopWhileRevealing : public ::testing::TestWithParam<const char*> { };

TEST_P(StopWhileRevealing, ReleasesTheKeyAndHidesTheMark)
{
    RunRig rig;
    rig.form->show();
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    rig.click(rig.wrongNote()); // the mark shows
    rig.form->practiceRun().onAdvance();
    const int target = rig.run().target();
    rig.form->practiceRun().onAnswerTimeout();
    ASSERT_EQ(rig.form->pianoKeyboard().key(target)->imageNormal(), pressedSkin(rig.state(), target));
    rig.click(rig.wrongNote());
    rig.fake.midi.sent.clear();

    const QString way = QLatin1String(GetParam());
    if (way == "closingTheWindow") {
        rig.form.reset();
        EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}})) << "before the output closes";
        return;
    }
    if (way == "menu")
        rig.form->findChild<QAction*>(QStringLiteral("stopAction"))->trigger();
    else
        rig.form->practiceRun().toggle();

    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}}));
    EXPECT_EQ(rig.form->pianoKeyboard().key(target)->imageNormal(), restSkin(rig.state(), target));
    EXPECT_TRUE(rig.widget("answerMark")->isHidden()) << "the mark is gone with the run";
    EXPECT_FALSE(rig.run().isRunning());
}

INSTANTIATE_TEST_SUITE_P(Ways, StopWhileRevealing, ::testing::Values("menu", "button", "closingTheWindow"));

TEST(PracticeRun, StopAfterTheRevealWasAnsweredSendsNoSecondRelease)
{
    RunRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    rig.form->practiceRun().onAnswerTimeout();
    rig.click(rig.run().target()); // right, in the 200 ms after the time-out
    rig.fake.midi.sent.clear();
    rig.form->practiceRun().stop();
    EXPECT_TRUE(rig.fake.midi.sent.empty()) << "the learner's own release lifts that key";
}

TEST(PracticeRun, WrongClickDoesNotShowTheRightKey)
{
    RunRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    const int target = rig.run().target();
    rig.click(rig.wrongNote());
    EXPECT_FALSE(rig.form->pianoKeyboard().key(target)->imageNormal() == pressedSkin(rig.state(), target));
    rig.fake.midi.sent.clear();
    rig.form->practiceRun().onAdvance();
    EXPECT_EQ(rig.run().wrongCount(), 1);
    EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0xB0, 0x7B, 0x00}})) << "the release is all that is sent";
}

TEST(PracticeRun, JudgesExactlyOneHundredNotesThenStopsItself)
{
    RunRig rig;
    auto* start = rig.form->findChild<QAction*>(QStringLiteral("startAction"));
    auto* stop = rig.form->findChild<QAction*>(QStringLiteral("stopAction"));
    auto* exit = rig.form->findChild<QAction*>(QStringLiteral("exitAction"));
    rig.form->practiceRun().toggle();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_FALSE(exit->isEnabled());
    auto* button = rig.form->findChild<notara::keyboard::PictureButton*>(QStringLiteral("startButton"));
    auto* stopSkin = rig.form->findChild<notara::keyboard::PictureButton*>(QStringLiteral("stopSkin"));
    auto* startSkin = rig.form->findChild<notara::keyboard::PictureButton*>(QStringLiteral("startSkin"));
    EXPECT_EQ(button->imageNormal(), stopSkin->imageNormal());

    int judged = 0;
    rig.form->practiceRun().onAdvance();
    while (rig.run().isRunning() && judged < 200) {
        // Every third note is answered right, the others time out.
        if (judged % 3 == 0)
            rig.click(rig.run().target());
        else
            rig.form->practiceRun().onAnswerTimeout();
        ++judged;
        rig.form->practiceRun().onAdvance();
    }
    EXPECT_EQ(judged, 100);
    EXPECT_EQ(rig.label("rightCount")->text(), QStringLiteral("34"));
    EXPECT_EQ(rig.label("wrongCount")->text(), QStringLiteral("66"));
    EXPECT_EQ(rig.run().rightCount(), 0);
    EXPECT_EQ(rig.run().turnCount(), 0);
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(button->imageNormal(), startSkin->imageNormal());
    EXPECT_FALSE(rig.timer("advanceTimer")->isActive());
    EXPECT_FALSE(rig.timer("answerTimer")->isActive());
    auto* staff = rig.form->findChild<notara::drill::PictureBox*>(QStringLiteral("staffPicture"));
    EXPECT_EQ(staff->picture(), notara::drill::loadNotePicture(QStringLiteral("STOP"))) << "the 101st note is never seen";
}

TEST(PracticeRun, SpeedAppliesFromTheNextNote)
{
    RunRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    EXPECT_EQ(rig.timer("answerTimer")->interval(), 4000);
    rig.form->findChild<QAction*>(QStringLiteral("speed300Seconds"))->trigger();
    EXPECT_EQ(rig.timer("answerTimer")->interval(), 4000) << "the note on screen keeps its time";
    EXPECT_TRUE(rig.timer("answerTimer")->isActive());
    rig.click(rig.run().target());
    rig.form->practiceRun().onAdvance();
    EXPECT_EQ(rig.timer("answerTimer")->interval(), 300000);
}

TEST(PracticeRun, IdleClickShowsTheKeysNameAndCountsNothing)
{
    RunRig rig;
    auto* name = rig.form->findChild<notara::drill::PictureBox*>(QStringLiteral("namePicture"));
    auto* staff = rig.form->findChild<notara::drill::PictureBox*>(QStringLiteral("staffPicture"));
    const QImage staffBefore = staff->picture();
    rig.click(61);
    EXPECT_EQ(name->picture(), notara::drill::loadNotePicture(QStringLiteral("YINFU561")));
    EXPECT_EQ(staff->picture(), staffBefore);
    EXPECT_EQ(rig.run().rightCount() + rig.run().wrongCount(), 0);
    EXPECT_TRUE(rig.form->findChild<QWidget*>(QStringLiteral("answerMark"))->isHidden());
}

// A MIDI keyboard's key is drawn and passed on at any time, but only a run
// takes it as an answer: outside one it does not show the note's name.
TEST(PracticeRun, AMidiKeyboardAnswersOnlyDuringARun)
{
    for (const bool practising : {false, true}) {
        SCOPED_TRACE(practising ? "during a run" : "idle");
        RunRig rig({QStringLiteral("Keyboard")});
        auto* name = rig.form->findChild<notara::drill::PictureBox*>(QStringLiteral("namePicture"));
        if (practising) {
            rig.form->practiceRun().start();
            rig.form->practiceRun().onAdvance();
        }
        const QImage nameBefore = name->picture();
        const auto note = static_cast<std::uint8_t>(rig.wrongNote());
        rig.fake.midi.sent.clear();
        rig.playOnMidiKeyboard({{0x90, note, 0x7F}});
        EXPECT_EQ(rig.form->pianoKeyboard().key(note)->imageNormal(), pressedSkin(rig.state(), note));
        EXPECT_EQ(rig.fake.midi.sent, (std::vector<Bytes>{{0x90, note, 0x7F}})) << "passed on, not sounded again";
        EXPECT_EQ(rig.run().answeredNote(), practising ? note : 0);
        EXPECT_EQ(rig.form->findChild<QWidget*>(QStringLiteral("answerMark"))->isHidden(), !practising);
        EXPECT_EQ(name->picture(), nameBefore);
    }
}

// A stop resets the run, and with it the notes a velocity-127 keyboard holds:
// its All Notes Off then lifts nothing, and the key waits for its Note Off.
TEST(PracticeRun, AResetForgetsTheMidiKeyboardsHeldNotes)
{
    RunRig rig({QStringLiteral("Keyboard")});
    rig.playOnMidiKeyboard({{0x90, 0x3C, 0x7F}});
    ASSERT_EQ(rig.form->midiDevices().keyboardInput()->heldNotes()[0], 60);
    rig.form->practiceRun().start();
    rig.form->practiceRun().stop();
    EXPECT_EQ(rig.form->midiDevices().keyboardInput()->heldNotes(), (std::array<int, 16>{}));
    rig.playOnMidiKeyboard({{0xB0, 0x7B, 0x00}});
    EXPECT_EQ(rig.form->pianoKeyboard().key(60)->imageNormal(), pressedSkin(rig.state(), 60));
    rig.playOnMidiKeyboard({{0x80, 0x3C, 0x40}});
    EXPECT_EQ(rig.form->pianoKeyboard().key(60)->imageNormal(), restSkin(rig.state(), 60));
}

TEST(PracticeRun, StartButtonStopsARunStartedFromTheMenu)
{
    RunRig rig;
    rig.form->findChild<QAction*>(QStringLiteral("startAction"))->trigger();
    rig.form->practiceRun().onAdvance();
    rig.form->practiceRun().toggle();
    EXPECT_FALSE(rig.run().isRunning());
    EXPECT_FALSE(rig.timer("advanceTimer")->isActive());
}

// A send that the open port rejects must not stall the run: the turn closes,
// the next note comes, and each failure is shown once.
TEST(PracticeRun, RejectedSendsNeverStallTheRun)
{
    RunRig rig;
    rig.form->practiceRun().start();
    rig.form->practiceRun().onAdvance();
    rig.fake.midi.sendThrows = true;
    notara::runReporting(rig.form->errorReporter(), [&] { rig.form->practiceRun().onAnswerTimeout(); });
    EXPECT_TRUE(rig.timer("advanceTimer")->isActive());
    EXPECT_FALSE(rig.timer("answerTimer")->isActive());
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.shown[0].text, QStringLiteral("The device was removed."));

    notara::runReporting(rig.form->errorReporter(), [&] { rig.form->practiceRun().onAdvance(); });
    EXPECT_EQ(rig.run().wrongCount(), 1);
    EXPECT_EQ(rig.run().turnCount(), 2);
    EXPECT_FALSE(rig.timer("advanceTimer")->isActive());
    EXPECT_TRUE(rig.timer("answerTimer")->isActive());
    EXPECT_EQ(rig.fake.dialogs.shown.size(), 2u);
}
