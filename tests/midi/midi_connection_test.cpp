/*
 * Checks how a MidiConnection picks, opens, keeps and closes the input and output devices, using a
 * fake backend in place of real MIDI. A test puts device names and open results into the backend,
 * lists the devices and then connects. It reads the outcome from the connection, the two ports,
 * the backend's records and a view that notes what the user would be told. Both ports share the
 * one backend, and connecting works from the names listed before, so a change of devices counts
 * from the next listing.
 */
#include "midi/MidiConnection.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

#include <utility>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;

namespace {

// Stands in for the window: it keeps the latest status text and counts the failure messages
// instead of showing them.
struct RecordingView final : MidiConnectionView {
    void setMidiStatus(const QString& text) override { status = text; }
    void showOpenFailed() override { ++openFailedBoxes; }
    QString status;
    int openFailedBoxes = 0;
};

// The connection comes last because it refers to the ports and the view, and the ports in turn
// refer to the backend.
struct Rig {
    FakeMidiBackend backend;
    MidiInputPort input{backend};
    MidiOutputPort output{backend};
    RecordingView view;
    MidiConnection connection{input, output, view};

    // Listing has to come first, since connecting chooses from the list. Tests call this again to
    // act out a reconnect.
    void startUp()
    {
        connection.listDevices();
        connection.connectDevices();
    }
};

} // namespace

// One set of devices with what must come of it. The choice and the opening are separate fields
// because a chosen device may fail to open.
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

// Runs the start-up once and compares what the connection reports with what really happened in the
// port and the backend.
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
    // Presence follows from the list and not from a successful open: in the inputFails case it
    // holds although no input was opened.
    EXPECT_EQ(rig.connection.inputPresent(), !c.inputs.isEmpty());
    EXPECT_EQ(rig.view.status, c.status);
    EXPECT_EQ(rig.connection.outputOpen(), c.outputOpen);
    EXPECT_EQ(rig.output.isOpen(), c.outputOpen);
    EXPECT_EQ(rig.view.openFailedBoxes, c.openFailedBoxes);
    EXPECT_EQ(rig.backend.openedInput, c.openedInput);
    // The opened index is compared just when the output is open; after a failure the case says
    // nothing about it.
    if (c.outputOpen) {
        EXPECT_EQ(rig.backend.openedOutput, c.chosenOutput);
    }
}

// A Microsoft GS output wins over the others in any letter case, and with two of them the later
// one is taken: twoGs picks index 2. Without one, the choice is index 0. A failing input raises no
// message and keeps the connected text, while a failing output counts one. A blank output name is
// chosen but not opened, and no message is shown.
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
    // The first two texts are checked at their beginning and end, which leaves the part between
    // them free to change.
    EXPECT_TRUE(MidiConnection::noKeyboardText().startsWith(QStringLiteral("未检测到MIDI键盘，您可以联系旺旺:")));
    EXPECT_TRUE(MidiConnection::noKeyboardText().endsWith(QStringLiteral("购买一个便携的MIDI键盘！")));
    EXPECT_TRUE(MidiConnection::removedText().startsWith(
        QStringLiteral("MIDI键盘已经移除，请用鼠标操作，购买便携的MIDI键盘,请联系旺旺:")));
    EXPECT_TRUE(MidiConnection::removedText().endsWith(QStringLiteral("！")));
    EXPECT_EQ(MidiConnection::openFailedText(), QStringLiteral("Open MIDI Device failed, Please check configuration!"));
}

// The second disconnect finds the output already closed and must not announce a removal again.
TEST(MidiConnection, DisconnectClosesBothAndTellsOnlyWhenTheOutputWasOpen)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    rig.startUp();
    ASSERT_TRUE(rig.connection.outputOpen());
    rig.connection.disconnectDevices();
    EXPECT_FALSE(rig.connection.outputOpen());
    EXPECT_FALSE(rig.output.isOpen());
    EXPECT_FALSE(rig.input.isOpen());
    EXPECT_EQ(rig.view.status, MidiConnection::removedText());

    // Again, with the output already closed: the status stays as it is.
    rig.view.status = QStringLiteral("unchanged");
    // The comparison below is "at least", so a second disconnect may close the input again or
    // leave it alone.
    const int inputCloses = rig.backend.closeInputCalls;
    rig.connection.disconnectDevices();
    EXPECT_EQ(rig.view.status, QStringLiteral("unchanged"));
    EXPECT_FALSE(rig.input.isOpen());
    EXPECT_GE(rig.backend.closeInputCalls, inputCloses);
}

// The same connection object serves again after a removal, and the connected text replaces the
// removal text.
TEST(MidiConnection, ReconnectAfterARemovalOpensAgain)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    rig.startUp();
    rig.connection.disconnectDevices();
    rig.startUp();
    EXPECT_TRUE(rig.connection.outputOpen());
    EXPECT_TRUE(rig.input.isOpen());
    EXPECT_EQ(rig.view.status, MidiConnection::connectedText());
}

// The listed name is gone when connecting, so the error comes out of connectDevices to the caller.
// The output is still closed at that point.
TEST(MidiConnection, SelectionErrorEndsConnectAndReachesTheCaller)
{
    Rig rig;
    rig.backend.inputs = {"Keys"};
    rig.backend.outputs = {"Synth"};
    // Lists on its own instead of through startUp, because the device has to change between the
    // two steps.
    rig.connection.listDevices();
    rig.backend.inputs = {"Other"}; // the keyboard went away between listing and connecting
    EXPECT_THROW(rig.connection.connectDevices(), MidiInputError);
    EXPECT_FALSE(rig.output.isOpen());
}

// Names as RtMidi gives them: ALSA "client:port client_id:port_id", JACK
// "client:port", and a2j's bridge of ALSA into JACK.
TEST(MidiConnection, TheKeyboardIsTheFirstInputThatIsADevice)
{
    // These three ports belong to the ALSA sequencer itself and must be passed over when a
    // keyboard is looked for. The cases also hold near misses that must be accepted, such as
    // "System-8" and JACK's "system:midi_capture_1", so matching on "system" alone would be too
    // wide.
    const QString through = QStringLiteral("Midi Through:Midi Through Port-0 14:0");
    const QString timer = QStringLiteral("System:Timer 0:0");
    const QString announce = QStringLiteral("System:Announce 0:1");
    const QString keystation = QStringLiteral("USB Keystation 61:USB Keystation 61 MIDI 1 20:0");
    const struct {
        const char* name;
        QStringList inputs;
        int chosen; // -1: none, and the no-keyboard text
    } cases[] = {
        {"alsa, through port first", {through, keystation}, 1},
        {"alsa, sequencer's own ports", {timer, announce, through, keystation}, 3},
        {"alsa, only the sequencer's ports", {timer, announce, through}, -1},
        {"alsa, second through port", {through, QStringLiteral("Midi Through:Midi Through Port-1 14:1")}, -1},
        {"alsa, a synthesizer called System 8", {QStringLiteral("System-8:System-8 MIDI 1 24:0")}, 0},
        {"jack, a client named like the through port", {QStringLiteral("Midi Through:out"), QStringLiteral("USB Keys:out")}, 1},
        {"jack, a2j", {QStringLiteral("a2j:Midi Through [14] (capture): Midi Through Port-0"), QStringLiteral("a2j:USB Keystation 61 [20] (capture): USB Keystation 61 MIDI 1")}, 1},
        {"jack, hardware ports of its own", {QStringLiteral("system:midi_capture_1")}, 0},
        {"notara's own port", {QStringLiteral("Notara:MIDI out"), QStringLiteral("Keys")}, 1},
        {"letter case", {QStringLiteral("MIDI THROUGH:MIDI THROUGH PORT-0 14:0")}, -1},
    };
    // A new rig for each case keeps devices and status from carrying over. With the two system
    // ports and the through port ahead of the keyboard, the choice is index 3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.backend.inputs = c.inputs;
        rig.backend.outputs = {QStringLiteral("Notara GM Synth"), through};
        rig.startUp();
        // Every input is still listed, in order.
        EXPECT_EQ(rig.connection.inputs().names, c.inputs);
        EXPECT_EQ(rig.connection.inputs().selected, c.chosen);
        EXPECT_EQ(rig.connection.inputPresent(), c.chosen >= 0);
        // Turns the table's -1 for no choice into the backend's -2 for nothing opened.
        EXPECT_EQ(rig.backend.openedInput, c.chosen >= 0 ? c.chosen : -2);
        EXPECT_EQ(rig.input.isOpen(), c.chosen >= 0);
        EXPECT_EQ(rig.view.status, c.chosen >= 0 ? MidiConnection::connectedText() : MidiConnection::noKeyboardText());
        // A through port may be an output, but the default stays device 0.
        EXPECT_EQ(rig.connection.outputs().names.size(), 2);
        EXPECT_EQ(rig.backend.openedOutput, 0);
    }
}

// Reconnecting runs repeatedly while the program is in use, so an output that is still the right
// choice must not be closed and reopened. The backend's call counts show this, where isOpen alone
// would not.
TEST(MidiConnection, AReconnectKeepsTheOutputInUseOpen)
{
    Rig rig;
    rig.backend.outputs = {QStringLiteral("Synth")};
    rig.startUp();
    ASSERT_TRUE(rig.connection.outputOpen());
    // Opens first, closes second, both counted since the rig was built.
    const auto opensAndCloses = [&] {
        return std::make_pair(rig.backend.openOutputCalls, rig.backend.closeOutputCalls);
    };
    EXPECT_EQ(opensAndCloses(), std::make_pair(1, 0));

    // Ticks that find no keyboard, then one that does.
    rig.startUp();
    rig.startUp();
    rig.backend.inputs = {QStringLiteral("Keys")};
    rig.startUp();
    EXPECT_EQ(opensAndCloses(), std::make_pair(1, 0));
    EXPECT_TRUE(rig.connection.outputOpen());
    EXPECT_TRUE(rig.output.isOpen());
    EXPECT_TRUE(rig.input.isOpen());
    EXPECT_EQ(rig.view.status, MidiConnection::connectedText());
    EXPECT_EQ(rig.view.openFailedBoxes, 0);

    // A different choice closes the one in use and opens the new one.
    rig.backend.outputs << QStringLiteral("Microsoft GS Wavetable Synth");
    // The new device is preferred and sits at index 1, so the counts go from (1, 0) to (2, 1).
    rig.startUp();
    EXPECT_EQ(opensAndCloses(), std::make_pair(2, 1));
    EXPECT_EQ(rig.backend.openedOutput, 1);
    EXPECT_EQ(rig.output.productName(), QStringLiteral("Microsoft GS Wavetable Synth"));

    // After a removal the output opens again.
    rig.connection.disconnectDevices();
    // The disconnect adds a close, making (2, 2), and this start-up adds an open, making (3, 2).
    rig.startUp();
    EXPECT_EQ(opensAndCloses(), std::make_pair(3, 2));
    EXPECT_TRUE(rig.connection.outputOpen());
}

// A failed output does not count as the one in use, so every start-up tries it again and reports
// again: two failures give two messages. The third try succeeds and adds none.
TEST(MidiConnection, AnOutputThatFailedIsTriedAgainAtTheNextReconnect)
{
    Rig rig;
    rig.backend.outputs = {QStringLiteral("Synth")};
    rig.backend.outputOpens = false;
    rig.startUp();
    rig.startUp();
    EXPECT_EQ(rig.view.openFailedBoxes, 2);
    rig.backend.outputOpens = true;
    rig.startUp();
    EXPECT_TRUE(rig.connection.outputOpen());
    EXPECT_EQ(rig.view.openFailedBoxes, 2);
}
