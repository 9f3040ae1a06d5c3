// The piano on its own, in a plain widget: what each way of pressing a key
// draws, sounds and judges.
#include "drill/DrillState.h"
#include "keyboard/PianoKey.h"
#include "keyboard/PianoKeyboard.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace notara::keyboard;
using notara::testing::FakeMidiBackend;
using Bytes = FakeMidiBackend::Bytes;

namespace {

struct Rig {
    FakeMidiBackend backend;
    notara::drill::DrillState state;
    notara::midi::MidiOutputPort output{backend};
    QWidget area;
    std::vector<std::pair<int, notara::drill::AnswerInput>> judged;
    QStringList errors;
    PianoKeyboard piano{state, output, [this](const QString& e) { errors << e; }};

    Rig()
    {
        backend.outputs = {QStringLiteral("Synth")};
        output.setDeviceId(0);
        output.open();
        piano.createSkins(&area);
        piano.createKeys(&area);
        piano.setJudge([this](int note, notara::drill::AnswerInput input) { judged.emplace_back(note, input); });
    }
    bool drawnDown(int note) const
    {
        return piano.key(note)->imageNormal() == piano.keys().templateFor(note)->imageDown();
    }
};

} // namespace

TEST(PianoKeyboard, APressSoundsItsNoteAndAReleaseSilencesIt)
{
    Rig rig;
    rig.piano.pressKey(60);
    EXPECT_TRUE(rig.drawnDown(60));
    rig.piano.releaseKey(60);
    EXPECT_FALSE(rig.drawnDown(60));
    const std::vector<Bytes> expected{{0xC0, 0x00}, {0xB0, 0x7B, 0x00}, {0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}};
    EXPECT_EQ(rig.backend.sent, expected);
    EXPECT_TRUE(rig.judged.empty()) << "pressing is not answering";
}

TEST(PianoKeyboard, AKeyFromTheMidiKeyboardIsDrawnButNotSentBack)
{
    Rig rig;
    rig.piano.showPressed(64);
    EXPECT_TRUE(rig.drawnDown(64));
    rig.piano.showReleased(64);
    EXPECT_FALSE(rig.drawnDown(64));
    EXPECT_TRUE(rig.backend.sent.empty());
}

TEST(PianoKeyboard, AClosedOutputDrawsThePressAndSendsNothing)
{
    Rig rig;
    rig.output.close();
    rig.piano.pressKey(60);
    EXPECT_TRUE(rig.drawnDown(60));
    rig.piano.releaseKey(60);
    EXPECT_TRUE(rig.backend.sent.empty());
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(PianoKeyboard, ClicksAndMidiAnswersAreJudgedOnlyForKeysItHasWithTheirSource)
{
    using notara::drill::AnswerInput;
    Rig rig;
    rig.piano.onKeyClicked(rig.piano.key(50));
    rig.piano.midiKeyPressed(96);
    rig.piano.midiKeyPressed(97);
    rig.piano.midiKeyPressed(35);
    const std::vector<std::pair<int, AnswerInput>> expected{{50, AnswerInput::Mouse}, {96, AnswerInput::Midi}};
    EXPECT_EQ(rig.judged, expected);
}

TEST(PianoKeyboard, EveryPressFirstRunsTheHookThatSendsHeldBackReleases)
{
    Rig rig;
    std::vector<Bytes> sentBeforeHook;
    int hooks = 0;
    rig.piano.setBeforePress([&] {
        ++hooks;
        sentBeforeHook = rig.backend.sent;
    });
    rig.piano.pressKey(48);
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(sentBeforeHook.empty()) << "the hook runs before the press sounds";
    rig.piano.releaseKey(48);
    EXPECT_EQ(hooks, 1) << "releases do not run it";
    rig.piano.showPressed(50);
    EXPECT_EQ(hooks, 2) << "nor is a MIDI keyboard's press any different";
    rig.piano.showReleased(50);
    EXPECT_EQ(hooks, 2);
}

TEST(PianoKeyboard, TheStripSlidesByAskingTheWindowForHeights)
{
    Rig rig;
    rig.area.resize(800, 400);
    rig.state.tallHeight = 410;
    rig.state.shortHeight = 400;
    QList<int> heights;
    QObject::connect(&rig.piano, &PianoKeyboard::heightRequested, [&](int h) {
        heights << h;
        rig.area.resize(800, h);
    });
    rig.piano.toggleKeyNames();
    EXPECT_TRUE(rig.piano.keyNameSlideTimer()->isActive());
    for (int tick = 0; tick < 50 && rig.piano.keyNameSlideTimer()->isActive(); ++tick)
        rig.piano.onKeyNameSlideTick();
    EXPECT_FALSE(rig.piano.keyNameSlideTimer()->isActive());
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_EQ(heights.last(), 410);
}
