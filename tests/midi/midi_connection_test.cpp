#include "drill/DrillState.h"
#include "midi/MidiConnection.h"
#include "midi/MidiPorts.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;

namespace {

struct RecordingView final : MidiConnectionView {
    void setMidiStatus(const QString& text) override { status = text; }
    void showOpenFailed() override { ++openFailedBoxes; }
    QString status;
    int openFailedBoxes = 0;
};

struct Rig {
    FakeMidiBackend backend;
    notara::drill::DrillState state;
    TMidiInput input{backend};
    TMidiOutput output{backend};
    RecordingView view;
    MidiConnection connection{state, input, output, view};

    void startUp()
    {
        connection.ListMidiDevices();
        connection.ConnectMidi();
    }
};

} // namespace

struct ConnectCase {
    const char* name;
    QStringList inputs;
    QStringList outputs;
    bool inputOpens;
    bool outputOpens;
    int chosenOutput;   // -1: none
    int openedInput;    // -2: none opened
    QString status;
    bool outputOpen;
    int openFailedBoxes;
};

class ConnectAtStartUp : public ::testing::TestWithParam<ConnectCase> { };

TEST_P(ConnectAtStartUp, ChoosesOpensAndTells)
{
    const ConnectCase& c = GetParam();
    Rig rig;
    rig.backend.inputs = c.inputs;
    rig.backend.outputs = c.outputs;
    rig.backend.inputOpens = c.inputOpens;
    rig.backend.outputOpens = c.outputOpens;
    rig.startUp();

    EXPECT_EQ(rig.connection.inputs().names, c.inputs);
    EXPECT_EQ(rig.connection.outputs().names, c.outputs);
    EXPECT_EQ(rig.connection.outputs().selected, c.chosenOutput);
    EXPECT_EQ(rig.state.MidiInputPresent, !c.inputs.isEmpty());
    EXPECT_EQ(rig.view.status, c.status);
    EXPECT_EQ(rig.state.MidiOutputOpen, c.outputOpen);
    EXPECT_EQ(rig.output.isOpen(), c.outputOpen);
    EXPECT_EQ(rig.view.openFailedBoxes, c.openFailedBoxes);
    EXPECT_EQ(rig.backend.openedInput, c.openedInput);
    if (c.outputOpen) {
        EXPECT_EQ(rig.backend.openedOutput, c.chosenOutput);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ConnectAtStartUp,
    ::testing::Values(
        ConnectCase{"nothing", {}, {}, true, true, -1, -2, MidiConnection::noKeyboardText(), false, 0},
        ConnectCase{"gsSecond", {"Keys"}, {"Hardware Synth", "Microsoft GS Wavetable SW Synth"}, true, true, 1, 0,
                    MidiConnection::connectedText(), true, 0},
        ConnectCase{"noGs", {"Keys"}, {"Synth A", "Synth B"}, true, true, 0, 0, MidiConnection::connectedText(),
                    true, 0},
        ConnectCase{"twoGs", {"Keys"}, {"Microsoft GS one", "Other", "microsoft gs two"}, true, true, 2, 0,
                    MidiConnection::connectedText(), true, 0},
        ConnectCase{"capitals", {"Keys"}, {"Other", "MICROSOFT GS WAVETABLE"}, true, true, 1, 0,
                    MidiConnection::connectedText(), true, 0},
        ConnectCase{"sameInputNames", {"Keys", "Keys"}, {"Synth"}, true, true, 0, 0,
                    MidiConnection::connectedText(), true, 0},
        ConnectCase{"onlyOutputs", {}, {"Synth"}, true, true, 0, -2, MidiConnection::noKeyboardText(), true, 0},
        ConnectCase{"inputFails", {"Keys"}, {"Synth"}, false, true, 0, -2, MidiConnection::connectedText(), true, 0},
        ConnectCase{"outputFails", {"Keys"}, {"Synth"}, true, false, 0, 0, MidiConnection::connectedText(), false,
                    1},
        ConnectCase{"blankOutputName", {}, {" \t"}, true, true, 0, -2, MidiConnection::noKeyboardText(), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MidiConnection, StatusTextsCarryTheSalesContact)
{
    EXPECT_TRUE(MidiConnection::noKeyboardText().startsWith(QStringLiteral("未检测到MIDI键盘，您可以联系旺旺:")));
    EXPECT_TRUE(MidiConnection::noKeyboardText().endsWith(QStringLiteral("购买一个便携的MIDI键盘！")));
    EXPECT_TRUE(MidiConnection::removedText().startsWith(
        QStringLiteral("MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:")));
    EXPECT_TRUE(MidiConnection::removedText().endsWith(QStringLiteral("！")));
    EXPECT_EQ(MidiConnection::openFailedText(), QStringLiteral("Open MIDI Device failed, Please check configuration!"));
}

TEST(MidiConnection, DisconnectClosesBothAndTellsOnlyWhenTheOutputWasOpen)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    rig.startUp();
    ASSERT_TRUE(rig.state.MidiOutputOpen);
    rig.connection.DisconnectMidi();
    EXPECT_FALSE(rig.state.MidiOutputOpen);
    EXPECT_FALSE(rig.output.isOpen());
    EXPECT_FALSE(rig.input.isOpen());
    EXPECT_EQ(rig.view.status, MidiConnection::removedText());

    // Again, with the output already closed: the status stays as it is.
    rig.view.status = QStringLiteral("unchanged");
    const int inputCloses = rig.backend.closeInputCalls;
    rig.connection.DisconnectMidi();
    EXPECT_EQ(rig.view.status, QStringLiteral("unchanged"));
    EXPECT_FALSE(rig.input.isOpen());
    EXPECT_GE(rig.backend.closeInputCalls, inputCloses);
}

TEST(MidiConnection, ReconnectAfterARemovalOpensAgain)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    rig.startUp();
    rig.connection.DisconnectMidi();
    rig.startUp();
    EXPECT_TRUE(rig.state.MidiOutputOpen);
    EXPECT_TRUE(rig.input.isOpen());
    EXPECT_EQ(rig.view.status, MidiConnection::connectedText());
}

TEST(MidiConnection, SelectionErrorEndsConnectAndReachesTheCaller)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    rig.connection.ListMidiDevices();
    rig.backend.inputs = {"Other"}; // the keyboard went away between listing and connecting
    EXPECT_THROW(rig.connection.ConnectMidi(), EMidiInputError);
    EXPECT_FALSE(rig.output.isOpen());
}
