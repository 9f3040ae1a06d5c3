// A thousand practice runs in one window, as a learner who leaves the program
// open all day would play them: memory must not creep, and after the last run
// the window must be as idle as after the first.
#include "widgets/PictureBox.h"
#include "app/MainWindow.h"
#include "drill/NoteNamePanel.h"
#include "drill/PracticePanel.h"
#include "keyboard/PianoKeyboard.h"
#include "drill/NotePictures.h"
#include "core/Pitch.h"
#include "drill/PracticeRun.h"
#include "keyboard/KeyboardView.h"
#include "widgets/PictureButton.h"
#include "midi/MidiDevices.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NOTARA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define NOTARA_SANITIZED 1
#endif
#endif

using notara::widgets::PictureBox;
using notara::app::MainWindow;
using notara::widgets::PictureButton;
using notara::testing::FakeMidiBackend;
using notara::testing::FakePlatform;

namespace {

constexpr int Runs = 1000;
// The first runs fill caches and the allocator's pools (up to about 1.4 MiB
// on a loaded machine, levelling off by run 100): growth counts from there.
constexpr int WarmUpRuns = 100;
constexpr long AllowedGrowthKiB = 1024;

// Counts every open, so a port that is quietly reopened shows up.
class CountingMidiBackend final : public FakeMidiBackend {
public:
    int outputOpens = 0;
    int inputOpens = 0;

    bool openOutput(int index) override
    {
        ++outputOpens;
        return FakeMidiBackend::openOutput(index);
    }

    bool openInput(int index, MessageHandler handler) override
    {
        ++inputOpens;
        return FakeMidiBackend::openInput(index, std::move(handler));
    }
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

// Between runs no timer of the run is due, so the window handles its events
// then; inside a run a timer that fired would play a turn behind the test's
// back.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct LongRunRig {
    LongRunRig()
    {
        midi.outputs = {"Synth"};
        fake.platform.midi = &midi;
        // Not shown: on the offscreen platform every repaint of a key or the
        // mark would flush the whole window, and 1,000 runs would take minutes.
        form = std::make_unique<MainWindow>(fake.platform);
        // The name panel slides open after start-up; let it arrive first.
        QTimer* slide = timer("namePanelSlideTimer");
        for (int step = 0; step < 10000 && slide->isActive(); ++step)
            form->noteNamePanel().onSlideTick();
        settle();
    }

    QTimer* timer(const char* name) { return form->findChild<QTimer*>(QLatin1String(name)); }
    QLabel* label(const char* name) { return form->findChild<QLabel*>(QLatin1String(name)); }
    const notara::drill::PracticeRun& practiceRun() { return form->practiceRun(); }

    // Down, judged, up: a left click of the mouse on the key.
    void click(int note)
    {
        auto* keys = form->pianoKeyboard().view();
        QTest::mouseClick(keys, Qt::LeftButton, {}, keys->pointOn(note));
    }

    int wrongNote() { return practiceRun().target() == 60 ? 61 : 60; }

    // One run of 100 notes; returns the notes judged and the right answers.
    std::pair<int, int> playRun(int run)
    {
        midi.sent.clear();
        form->practiceRun().toggle();
        form->practiceRun().onAdvance();
        int judged = 0;
        int right = 0;
        while (practiceRun().isRunning() && judged <= notara::drill::PracticeRun::TurnsPerRun) {
            switch ((run + judged) % 4) {
            case 0:
                click(practiceRun().target());
                ++right;
                break;
            case 1:
                click(wrongNote());
                form->practiceRun().onAnswerTimeout();
                break;
            case 2:
                form->practiceRun().onAnswerTimeout();
                break;
            default:
                click(wrongNote());
                break;
            }
            ++judged;
            form->practiceRun().onAdvance();
        }
        settle();
        return {judged, right};
    }

    FakePlatform fake;
    CountingMidiBackend midi;
    std::unique_ptr<MainWindow> form;
};

} // namespace

TEST(LongRun, AThousandRunsLeaveTheWindowAsTheFirstDid)
{
    LongRunRig rig;
    ASSERT_TRUE(rig.form->midiDevices().outputOpen());
    const int outputOpensAtStart = rig.midi.outputOpens;
    const int outputClosesAtStart = rig.midi.closeOutputCalls;
    const int inputOpensAtStart = rig.midi.inputOpens;
    EXPECT_EQ(outputOpensAtStart, 1);

    const auto started = std::chrono::steady_clock::now();
    long firstKiB = -1;
    std::string series; // every 100th run, to tell a creep from a step
    for (int run = 0; run < Runs; ++run) {
        const auto [judged, right] = rig.playRun(run);
        ASSERT_EQ(judged, notara::drill::PracticeRun::TurnsPerRun) << "run " << run;
        ASSERT_FALSE(rig.practiceRun().isRunning()) << "run " << run << " did not stop itself";
        ASSERT_EQ(rig.label("rightCount")->text(), QString::number(right)) << "run " << run;
        ASSERT_EQ(rig.label("wrongCount")->text(), QString::number(judged - right)) << "run " << run;
        if (run + 1 == WarmUpRuns)
            firstKiB = residentKiB();
        if ((run + 1) % 100 == 0)
            series += std::to_string(residentKiB()) + ' ';
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long lastKiB = residentKiB();
    std::printf("[ figures  ] %d runs of %d notes in %.1f s (%.2f ms a run); VmRSS after run %d: %ld KiB, "
                "after run %d: %ld KiB, growth %ld KiB\n",
                Runs, notara::drill::PracticeRun::TurnsPerRun, seconds, seconds * 1000.0 / Runs, WarmUpRuns, firstKiB, Runs,
                lastKiB, lastKiB - firstKiB);
    std::printf("[ figures  ] VmRSS every 100 runs (KiB): %s\n", series.c_str());
    std::fflush(stdout);

    // Every timer of the window is at rest.
    for (QTimer* timer : rig.form->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString() << " still runs";

    // Still the one output port opened at start-up, and no other port.
    EXPECT_TRUE(rig.form->midiDevices().outputOpen());
    EXPECT_TRUE(rig.midi.outputOpen);
    EXPECT_EQ(rig.midi.outputOpens, outputOpensAtStart);
    EXPECT_EQ(rig.midi.closeOutputCalls, outputClosesAtStart);
    EXPECT_EQ(rig.midi.inputOpens, inputOpensAtStart);
    EXPECT_TRUE(rig.fake.dialogs.shown.empty()) << rig.fake.dialogs.shown.size() << " boxes, the first: "
                                                << rig.fake.dialogs.shown.front().text.toStdString();

    // No key down, and none drawn pressed.
    const auto& piano = rig.form->pianoKeyboard();
    for (int note = notara::LowestNote; note <= notara::HighestNote; ++note) {
        EXPECT_FALSE(piano.model().isDown(note)) << "key " << note << " is down";
        EXPECT_TRUE(piano.view()->pictureOf(note) == piano.skin().rest(note)) << "key " << note << " is drawn pressed";
    }

    // The idle display: start skin, idle pictures, no mark.
    auto* button = rig.form->findChild<PictureButton*>(QStringLiteral("startButton"));
    EXPECT_TRUE(button->imageNormal()
                == notara::widgets::ButtonSkin::fromWindowPictures(QStringLiteral("STARTSKIN")).normal);
    auto* staff = rig.form->findChild<PictureBox*>(QStringLiteral("staffPicture"));
    auto* name = rig.form->findChild<PictureBox*>(QStringLiteral("namePicture"));
    EXPECT_TRUE(staff->picture() == notara::drill::loadNotePicture(QStringLiteral("STOP")));
    EXPECT_TRUE(name->picture() == notara::drill::loadNotePicture(QStringLiteral("START")));
    EXPECT_TRUE(rig.form->findChild<QWidget*>(QStringLiteral("answerMark"))->isHidden());

#ifdef NOTARA_SANITIZED
    std::printf("[ skipped  ] the VmRSS limit: a sanitizer's shadow memory and quarantine grow on their own\n");
#else
    ASSERT_GT(firstKiB, 0) << "VmRSS could not be read from /proc/self/status";
    EXPECT_LT(lastKiB - firstKiB, AllowedGrowthKiB)
        << "VmRSS grew from " << firstKiB << " KiB after run " << WarmUpRuns << " to " << lastKiB << " KiB after run " << Runs;
#endif
}
