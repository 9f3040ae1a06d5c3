#include "core/Error.h"
#include "drill/DrillState.h"
#include "midi/MidiKeyboardInput.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using Bytes = FakeMidiBackend::Bytes;

namespace {

struct RecordingTarget final : MidiKeyTarget {
    explicit RecordingTarget(notara::drill::DrillState& state) : state(state) { }
    void pressKey(int note) override { log.push_back(QStringLiteral("press %1%2").arg(note).arg(flag())); }
    void releaseKey(int note) override { log.push_back(QStringLiteral("release %1%2").arg(note).arg(flag())); }
    void judgeKey(int note) override { log.push_back(QStringLiteral("judge %1%2").arg(note).arg(flag())); }
    QString flag() const { return state.fromMidiInput ? QStringLiteral(" (replay)") : QString(); }
    notara::drill::DrillState& state;
    QStringList log;
};

struct Rig {
    Rig()
    {
        backend.outputs = {"Synth"};
        output.setDeviceId(0);
        output.open();
    }
    void feed(const std::vector<Bytes>& messages)
    {
        for (const Bytes& m : messages) {
            MidiEvent event;
            event.status = m.at(0);
            event.data1 = m.size() > 1 ? m[1] : 0;
            event.data2 = m.size() > 2 ? m[2] : 0;
            input.handleEvent(event);
        }
    }
    FakeMidiBackend backend;
    notara::drill::DrillState state;
    MidiOutputPort output{backend};
    RecordingTarget target{state};
    MidiKeyboardInput input{state, output, target};
};

} // namespace

struct InputCase {
    const char* name;
    bool practising;
    std::vector<Bytes> messages;
    QStringList log;
};

class MidiKeyboardRules : public ::testing::TestWithParam<InputCase> { };

TEST_P(MidiKeyboardRules, KeysMoveAndEveryMessageIsPassedOn)
{
    const InputCase& c = GetParam();
    Rig rig;
    rig.state.practising = c.practising;
    rig.feed(c.messages);
    EXPECT_EQ(rig.target.log, c.log);
    EXPECT_EQ(rig.backend.sent, c.messages) << "passed on unchanged, in order";
    EXPECT_FALSE(rig.state.fromMidiInput);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, MidiKeyboardRules,
    ::testing::Values(
        InputCase{"pressThenAllNotesOff", false, {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"press 60 (replay)", "release 60 (replay)"}},
        // An ordinary velocity-sensitive keyboard: any Note On presses, its
        // Note Off or a Note On with velocity 0 releases that same key.
        InputCase{"velocity100", false, {{0x90, 0x3C, 0x64}}, {"press 60 (replay)"}},
        InputCase{"velocityOne", true, {{0x92, 0x3C, 0x01}}, {"press 60 (replay)", "judge 60"}},
        InputCase{"noteOffReleases", false, {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}},
                  {"press 60 (replay)", "release 60 (replay)"}},
        InputCase{"velocityZeroReleases", false, {{0x90, 0x3C, 0x50}, {0x90, 0x3C, 0x00}},
                  {"press 60 (replay)", "release 60 (replay)"}},
        InputCase{"chordReleasedInAnotherOrder", true,
                  {{0x90, 0x3C, 0x50}, {0x90, 0x40, 0x48}, {0x90, 0x43, 0x40},
                   {0x80, 0x40, 0x00}, {0x80, 0x3C, 0x00}, {0x80, 0x43, 0x00}},
                  {"press 60 (replay)", "judge 60", "press 64 (replay)", "judge 64", "press 67 (replay)", "judge 67",
                   "release 64 (replay)", "release 60 (replay)", "release 67 (replay)"}},
        InputCase{"overlappingNotes", false,
                  {{0x90, 0x3C, 0x50}, {0x90, 0x3E, 0x50}, {0x80, 0x3C, 0x00}, {0x90, 0x40, 0x50},
                   {0x80, 0x3E, 0x00}, {0x80, 0x40, 0x00}},
                  {"press 60 (replay)", "press 62 (replay)", "release 60 (replay)", "press 64 (replay)",
                   "release 62 (replay)", "release 64 (replay)"}},
        InputCase{"noteOffOfAKeyNoPressDrewIsIgnored", false, {{0x80, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}, {}},
        InputCase{"noteOffOutsideTheKeyboard", false, {{0x90, 0x1E, 0x50}, {0x80, 0x1E, 0x00}}, {}},
        InputCase{"allNotesOffAfterTheNoteOffLiftsNothingTwice", false,
                  {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}, {0xB0, 0x7B, 0x00}, {0x90, 0x3E, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"press 60 (replay)", "release 60 (replay)", "press 62 (replay)", "release 62 (replay)"}},
        InputCase{"noteOffAfterAllNotesOffLiftsNothingTwice", false,
                  {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0x80, 0x3C, 0x40}},
                  {"press 60 (replay)", "release 60 (replay)"}},
        InputCase{"outsideTheKeyboard", false, {{0x90, 0x1E, 0x7F}, {0x90, 0x61, 0x7F}}, {}},
        InputCase{"edgesOfTheKeyboard", false, {{0x90, 36, 0x7F}, {0x90, 96, 0x7F}},
                  {"press 36 (replay)", "press 96 (replay)"}},
        // Only a Note On presses: none of these is the learner's answer.
        InputCase{"sustainPedal", true, {{0xB0, 0x40, 0x7F}}, {}},
        InputCase{"noteOffVelocity127", true, {{0x80, 0x40, 0x7F}}, {}},
        InputCase{"polyAftertouch", true, {{0xA0, 0x40, 0x7F}}, {}},
        InputCase{"pitchBend", true, {{0xE0, 0x40, 0x7F}}, {}},
        InputCase{"allNotesOffNeedsAControlChange", false, {{0x90, 0x3C, 0x7F}, {0x90, 0x7B, 0x00}},
                  {"press 60 (replay)"}},
        InputCase{"twoPressesOneRelease", false, {{0x90, 0x3C, 0x7F}, {0x90, 0x3E, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"press 60 (replay)", "press 62 (replay)", "release 62 (replay)"}},
        InputCase{"releaseOnAnEmptySlotMovesTheSlot", false,
                  {{0xB5, 0x7B, 0x00}, {0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0xB5, 0x7B, 0x00}},
                  {"press 60 (replay)", "release 60 (replay)"}},
        InputCase{"channelThreeAfterStartUp", false,
                  {{0x93, 0x3C, 0x7F}, {0xB3, 0x7B, 0x00}, {0x93, 0x3E, 0x7F}, {0xB3, 0x7B, 0x00}},
                  {"press 60 (replay)", "press 62 (replay)", "release 62 (replay)"}},
        InputCase{"judgedDuringARun", true, {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0x90, 0x3E, 0x7F}},
                  {"press 60 (replay)", "judge 60", "release 60 (replay)", "press 62 (replay)", "judge 62"}},
        InputCase{"notJudgedWhenIdle", false, {{0x90, 0x3C, 0x7F}}, {"press 60 (replay)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiKeyboardInput, ReleaseOnAnEmptySlotOnlyMovesTheSlot)
{
    Rig rig;
    rig.feed({{0xB5, 0x7B, 0x00}});
    EXPECT_EQ(rig.state.heldSlot, 5);
    rig.feed({{0x90, 0x3C, 0x7F}});
    EXPECT_EQ(rig.state.heldNotes[5], 60);
    EXPECT_EQ(rig.state.heldNotes[0], 0);
}

TEST(MidiKeyboardInput, ClosedOutputStillMovesAndJudgesKeys)
{
    Rig rig;
    rig.output.close();
    rig.state.practising = true;
    rig.feed({{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}});
    EXPECT_EQ(rig.target.log, QStringList({"press 60 (replay)", "judge 60", "release 60 (replay)"}));
    EXPECT_TRUE(rig.backend.sent.empty());
}

TEST(MidiKeyboardInput, FailingSendIsDropped)
{
    Rig rig;
    rig.backend.sendThrows = true;
    EXPECT_NO_THROW(rig.feed({{0x90, 0x3C, 0x7F}}));
    EXPECT_EQ(rig.target.log, QStringList({"press 60 (replay)"}));
}

TEST(MidiKeyboardInput, SystemExclusiveGoesOutAsOneLongMessage)
{
    Rig rig;
    MidiEvent event;
    event.status = 0xF0;
    event.sysex = QByteArray::fromHex("f07e7f0901f7");
    rig.input.handleEvent(event);
    ASSERT_EQ(rig.backend.sent.size(), 1u);
    EXPECT_EQ(rig.backend.sent[0], (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_TRUE(rig.target.log.isEmpty());
}

TEST(MidiKeyboardInput, OtherErrorsLeaveTheHandlerAndTheEventIsNotPassedOn)
{
    struct ThrowingTarget final : MidiKeyTarget {
        void pressKey(int) override { throw notara::Error(QStringLiteral("Resource W0 not found")); }
        void releaseKey(int) override { }
        void judgeKey(int) override { }
    };
    FakeMidiBackend backend;
    backend.outputs = {"Synth"};
    notara::drill::DrillState state;
    MidiOutputPort output(backend);
    output.setDeviceId(0);
    output.open();
    ThrowingTarget target;
    MidiKeyboardInput input(state, output, target);
    MidiEvent press;
    press.status = 0x90;
    press.data1 = 0x3C;
    press.data2 = 0x7F;
    EXPECT_THROW(input.handleEvent(press), notara::Error);
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_FALSE(state.fromMidiInput) << "the replay mark never outlives the call";
}

TEST(MidiKeyboardInput, AFloodIsTakenInBatchesSoTheWindowGetsItsTurn)
{
    Rig rig;
    MidiInputPort port(rig.backend);
    rig.backend.inputs = {"Keys"};
    port.setDeviceId(0);
    port.open();
    port.start();
    std::vector<Bytes> flood;
    for (int i = 0; i < 600; ++i)
        flood.push_back(i % 2 ? Bytes{0xB0, 0x7B, 0x00} : Bytes{0x90, 0x3C, 0x7F});
    rig.backend.injectFromDriverThread(flood);
    ASSERT_EQ(port.messageCount(), 600);
    EXPECT_TRUE(rig.input.readBatch(port));
    EXPECT_EQ(port.messageCount(), 600 - MidiKeyboardInput::MaxBatch);
    EXPECT_TRUE(rig.input.readBatch(port));
    EXPECT_FALSE(rig.input.readBatch(port));
    EXPECT_EQ(port.messageCount(), 0);
    EXPECT_EQ(rig.backend.sent.size(), 600u) << "every event passed on, in order";
    EXPECT_EQ(rig.backend.sent.back(), (Bytes{0xB0, 0x7B, 0x00}));
}
