/*
 * Checks how incoming MIDI events move the keys of an on-screen keyboard and travel on to the
 * output. An event handed to handleEvent first goes to the target, which draws the key and is then
 * told of the press, and afterwards to the output port, whether or not it moved a key. A fake
 * backend records what was sent and a recording target logs the calls, so the tests compare both
 * sides. The last test reads through an input port in batches instead of calling the handler
 * directly.
 */
#include "core/Error.h"
#include "midi/MidiKeyboardInput.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using Bytes = FakeMidiBackend::Bytes;

namespace {

// All three calls write to one log, so their order relative to each other is checked too. Notes
// appear in decimal: 0x3C is logged as 60.
struct RecordingTarget final : MidiKeyTarget {
    void showPressed(int note) override { log.push_back(QStringLiteral("showPressed %1").arg(note)); }
    void showReleased(int note) override { log.push_back(QStringLiteral("showReleased %1").arg(note)); }
    void midiKeyPressed(int note) override { log.push_back(QStringLiteral("midiKeyPressed %1").arg(note)); }
    QStringList log;
};

struct Rig {
    Rig()
    {
        // The output list must be filled before open, because device 0 refers to its first entry.
        backend.outputs = {"Synth"};
        output.setDeviceId(0);
        output.open();
    }
    void feed(const std::vector<Bytes>& messages)
    {
        // Skips the input queue and calls the handler directly. A message needs at least its
        // status byte, as at(0) throws on an empty one; missing data bytes become 0. System
        // exclusive data is not filled in here.
        for (const Bytes& m : messages) {
            MidiEvent event;
            event.status = m.at(0);
            event.data1 = m.size() > 1 ? m[1] : 0;
            event.data2 = m.size() > 2 ? m[2] : 0;
            input.handleEvent(event);
        }
    }
    FakeMidiBackend backend;
    MidiOutputPort output{backend};
    RecordingTarget target;
    MidiKeyboardInput input{output, target};
};

} // namespace

struct InputCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<Bytes> messages;
    QStringList log;
};

// The cases fix the keyboard's range at notes 36 to 96: both ends are drawn, while 30 (0x1E) and
// 97 (0x61) are not, though they are still passed on.
class MidiKeyboardRules : public ::testing::TestWithParam<InputCase> { };

TEST_P(MidiKeyboardRules, KeysMoveAndEveryMessageIsPassedOn)
{
    const InputCase& c = GetParam();
    Rig rig;
    rig.feed(c.messages);
    EXPECT_EQ(rig.target.log, c.log);
    EXPECT_EQ(rig.backend.sent, c.messages) << "passed on unchanged, in order";
}

// All Notes Off (Bn 7B) picks slot n and lifts the note held there. A press is stored in the slot
// picked last, not in that of its own channel, and replaces the note before it. In
// channelThreeAfterStartUp, 60 goes into slot 0, the slot at start; B3 moves to the empty slot 3
// and lifts nothing; 62 goes into slot 3, and the second B3 lifts it. An ordinary Note Off goes by
// its note number, whatever the slot.
INSTANTIATE_TEST_SUITE_P(
    Messages, MidiKeyboardRules,
    ::testing::Values(
        InputCase{"pressThenAllNotesOff", {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60"}},
        // An ordinary velocity-sensitive keyboard: any Note On presses, its
        // Note Off or a Note On with velocity 0 releases that same key.
        InputCase{"velocity100", {{0x90, 0x3C, 0x64}}, {"showPressed 60", "midiKeyPressed 60"}},
        InputCase{"velocityOne", {{0x92, 0x3C, 0x01}}, {"showPressed 60", "midiKeyPressed 60"}},
        InputCase{"noteOffReleases", {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60"}},
        InputCase{"velocityZeroReleases", {{0x90, 0x3C, 0x50}, {0x90, 0x3C, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60"}},
        InputCase{"chordReleasedInAnotherOrder",
                  {{0x90, 0x3C, 0x50}, {0x90, 0x40, 0x48}, {0x90, 0x43, 0x40},
                   {0x80, 0x40, 0x00}, {0x80, 0x3C, 0x00}, {0x80, 0x43, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showPressed 64", "midiKeyPressed 64", "showPressed 67",
                   "midiKeyPressed 67", "showReleased 64", "showReleased 60", "showReleased 67"}},
        InputCase{"overlappingNotes",
                  {{0x90, 0x3C, 0x50}, {0x90, 0x3E, 0x50}, {0x80, 0x3C, 0x00}, {0x90, 0x40, 0x50},
                   {0x80, 0x3E, 0x00}, {0x80, 0x40, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showPressed 62", "midiKeyPressed 62", "showReleased 60",
                   "showPressed 64", "midiKeyPressed 64", "showReleased 62", "showReleased 64"}},
        InputCase{"noteOffOfAKeyNoPressDrewIsIgnored", {{0x80, 0x3C, 0x40}, {0x90, 0x3C, 0x00}}, {}},
        InputCase{"noteOffOutsideTheKeyboard", {{0x90, 0x1E, 0x50}, {0x80, 0x1E, 0x00}}, {}},
        InputCase{"allNotesOffAfterTheNoteOffLiftsNothingTwice",
                  {{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}, {0xB0, 0x7B, 0x00}, {0x90, 0x3E, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60", "showPressed 62", "midiKeyPressed 62",
                   "showReleased 62"}},
        InputCase{"noteOffAfterAllNotesOffLiftsNothingTwice",
                  {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0x80, 0x3C, 0x40}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60"}},
        InputCase{"outsideTheKeyboard", {{0x90, 0x1E, 0x7F}, {0x90, 0x61, 0x7F}}, {}},
        InputCase{"edgesOfTheKeyboard", {{0x90, 36, 0x7F}, {0x90, 96, 0x7F}},
                  {"showPressed 36", "midiKeyPressed 36", "showPressed 96", "midiKeyPressed 96"}},
        // Only a Note On presses: none of these is the learner's answer.
        InputCase{"sustainPedal", {{0xB0, 0x40, 0x7F}}, {}},
        InputCase{"noteOffVelocity127", {{0x80, 0x40, 0x7F}}, {}},
        InputCase{"polyAftertouch", {{0xA0, 0x40, 0x7F}}, {}},
        InputCase{"pitchBend", {{0xE0, 0x40, 0x7F}}, {}},
        InputCase{"allNotesOffNeedsAControlChange", {{0x90, 0x3C, 0x7F}, {0x90, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60"}},
        InputCase{"twoPressesOneRelease", {{0x90, 0x3C, 0x7F}, {0x90, 0x3E, 0x7F}, {0xB0, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showPressed 62", "midiKeyPressed 62", "showReleased 62"}},
        InputCase{"releaseOnAnEmptySlotMovesTheSlot",
                  {{0xB5, 0x7B, 0x00}, {0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0xB5, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60"}},
        InputCase{"channelThreeAfterStartUp",
                  {{0x93, 0x3C, 0x7F}, {0xB3, 0x7B, 0x00}, {0x93, 0x3E, 0x7F}, {0xB3, 0x7B, 0x00}},
                  {"showPressed 60", "midiKeyPressed 60", "showPressed 62", "midiKeyPressed 62", "showReleased 62"}},
        // Each press is told after it is drawn, during a run or not: the
        // drill decides whether it answers.
        InputCase{"everyPressIsToldAfterItIsDrawn", {{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}, {0x90, 0x3E, 0x7F}},
                  {"showPressed 60", "midiKeyPressed 60", "showReleased 60", "showPressed 62", "midiKeyPressed 62"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiKeyboardInput, ReleaseOnAnEmptySlotOnlyMovesTheSlot)
{
    Rig rig;
    rig.feed({{0xB5, 0x7B, 0x00}});
    EXPECT_EQ(rig.input.heldSlot(), 5);
    rig.feed({{0x90, 0x3C, 0x7F}});
    // The Note On came on channel 0 but is held in slot 5, the one chosen by B5. A slot holding 0
    // is empty.
    EXPECT_EQ(rig.input.heldNotes()[5], 60);
    EXPECT_EQ(rig.input.heldNotes()[0], 0);
}

TEST(MidiKeyboardInput, ClearingTheHeldNotesLeavesAllNotesOffNothingToLift)
{
    Rig rig;
    rig.feed({{0xB5, 0x7B, 0x00}, {0x90, 0x3C, 0x7F}});
    // Empties the slots and returns to slot 0, yet does not release the key. Which keys are down
    // is known apart from the slots, so the later Note Off for 60 still lifts it.
    rig.input.clearHeldNotes();
    EXPECT_EQ(rig.input.heldSlot(), 0);
    EXPECT_EQ(rig.input.heldNotes(), (std::array<int, 16>{}));
    rig.target.log.clear();
    rig.feed({{0xB5, 0x7B, 0x00}});
    EXPECT_TRUE(rig.target.log.isEmpty()) << "the key stays down until its own Note Off";
    rig.feed({{0x80, 0x3C, 0x40}});
    EXPECT_EQ(rig.target.log, QStringList({"showReleased 60"}));
}

TEST(MidiKeyboardInput, ClosedOutputStillMovesAndTellsKeys)
{
    Rig rig;
    rig.output.close();
    rig.feed({{0x90, 0x3C, 0x7F}, {0xB0, 0x7B, 0x00}});
    EXPECT_EQ(rig.target.log, QStringList({"showPressed 60", "midiKeyPressed 60", "showReleased 60"}));
    EXPECT_TRUE(rig.backend.sent.empty());
}

TEST(MidiKeyboardInput, FailingSendIsDropped)
{
    Rig rig;
    // The key is drawn and told all the same: a failed send costs only the passing on, and the
    // exception does not leave the handler.
    rig.backend.sendThrows = true;
    EXPECT_NO_THROW(rig.feed({{0x90, 0x3C, 0x7F}}));
    EXPECT_EQ(rig.target.log, QStringList({"showPressed 60", "midiKeyPressed 60"}));
}

TEST(MidiKeyboardInput, SystemExclusiveGoesOutAsOneLongMessage)
{
    Rig rig;
    // Built by hand, because feed copies only the status and two data bytes.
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
    // Errors from the target are not swallowed like those from sending. The target is called
    // before the output, so when showPressed throws, the message has not been sent.
    struct ThrowingTarget final : MidiKeyTarget {
        void showPressed(int) override { throw notara::Error(QStringLiteral("Resource W0 not found")); }
        void showReleased(int) override { }
        void midiKeyPressed(int) override { }
    };
    FakeMidiBackend backend;
    backend.outputs = {"Synth"};
    MidiOutputPort output(backend);
    output.setDeviceId(0);
    output.open();
    ThrowingTarget target;
    MidiKeyboardInput input(output, target);
    MidiEvent press;
    press.status = 0x90;
    press.data1 = 0x3C;
    press.data2 = 0x7F;
    EXPECT_THROW(input.handleEvent(press), notara::Error);
    EXPECT_TRUE(backend.sent.empty());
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
    // Even indices press 60 and odd ones send All Notes Off, so the last of the 600, index 599, is
    // the B0 7B 00 expected at the end.
    for (int i = 0; i < 600; ++i)
        flood.push_back(i % 2 ? Bytes{0xB0, 0x7B, 0x00} : Bytes{0x90, 0x3C, 0x7F});
    rig.backend.injectFromDriverThread(flood);
    ASSERT_EQ(port.messageCount(), 600);
    // readBatch takes at most MaxBatch events, and its result tells the caller whether to come
    // back. Three calls must empty the port, so MaxBatch has to be at least 200 for a flood of
    // 600; a smaller value needs a different number of calls here.
    EXPECT_TRUE(rig.input.readBatch(port));
    EXPECT_EQ(port.messageCount(), 600 - MidiKeyboardInput::MaxBatch);
    EXPECT_TRUE(rig.input.readBatch(port));
    EXPECT_FALSE(rig.input.readBatch(port));
    EXPECT_EQ(port.messageCount(), 0);
    EXPECT_EQ(rig.backend.sent.size(), 600u) << "every event passed on, in order";
    EXPECT_EQ(rig.backend.sent.back(), (Bytes{0xB0, 0x7B, 0x00}));
}
