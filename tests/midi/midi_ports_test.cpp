#include "midi/MidiPorts.h"

#include "support/FakeMidiBackend.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <variant>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Runs the notifications the driver thread posted to the window thread.
void runWindowThread()
{
    QCoreApplication::sendPostedEvents();
}

template <typename Port>
void select(Port& port, const std::variant<int, QString>& choice)
{
    if (std::holds_alternative<int>(choice))
        port.setDeviceID(std::get<int>(choice));
    else
        port.setProductName(std::get<QString>(choice));
}

template <typename ErrorType, typename Action>
QString errorText(Action&& action)
{
    try {
        action();
    } catch (const ErrorType& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

struct SelectCase {
    const char* name;
    QStringList devices;
    bool whileOpen;
    std::variant<int, QString> choice;
    QString error; // empty when the choice is taken
    int id;
    QString productName;
};

const QStringList AB{QStringLiteral("A"), QStringLiteral("B")};
const QStringList TwoEqual{QStringLiteral("A"), QStringLiteral("Dup"), QStringLiteral("Dup")};

} // namespace

TEST(MidiInputPort, DeviceSelectionRules)
{
    const QString openId = QStringLiteral("Change to DeviceID while device was open");
    const QString openName = QStringLiteral("Change to ProductName while device was open");
    const QString invalid = QStringLiteral("Invalid device ID");
    const SelectCase cases[] = {
        {"id selects the device", AB, false, 1, {}, 1, "B"},
        {"id equal to the count", AB, false, 2, invalid, 0, "A"},
        {"negative id", AB, false, -1, invalid, 0, "A"},
        {"id without devices", {}, false, 0, invalid, 0, ""},
        {"id while open", AB, true, 1, openId, 0, "A"},
        {"name selects the device", AB, false, QStringLiteral("B"), {}, 1, "B"},
        {"name compare counts case", AB, false, QStringLiteral("b"), "MIDI Input Device b not installed ", 0, "A"},
        {"first of two equal names", TwoEqual, false, QStringLiteral("Dup"), {}, 1, "Dup"},
        {"unknown name", AB, false, QStringLiteral("Z"), "MIDI Input Device Z not installed ", 0, "A"},
        {"name while open", AB, true, QStringLiteral("B"), openName, 0, "A"},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.inputs = c.devices;
        TMidiInput input(backend);
        if (c.whileOpen) {
            input.Open();
            ASSERT_TRUE(input.isOpen());
        }
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(select(input, c.choice));
        } else {
            EXPECT_EQ(errorText<EMidiInputError>([&] { select(input, c.choice); }), c.error);
        }
        EXPECT_EQ(input.DeviceID(), c.id);
        EXPECT_EQ(input.ProductName(), c.productName);
    }
}

TEST(MidiOutputPort, DeviceSelectionRules)
{
    const QString openId = QStringLiteral("Change to DeviceID while device was open");
    const QString openName = QStringLiteral("Change to ProductName while device was open");
    const QString invalid = QStringLiteral("Invalid device ID");
    const QStringList mapperAndDevice{QStringLiteral("Fake Mapper"), QStringLiteral("B")};
    const SelectCase cases[] = {
        {"id selects the device", AB, false, 1, {}, 1, "B"},
        {"mapper id", AB, false, TMidiOutput::MidiMapper, {}, -1, "Fake Mapper"},
        {"mapper id without devices", {}, false, TMidiOutput::MidiMapper, {}, -1, "Fake Mapper"},
        {"id below the mapper", AB, false, -2, invalid, 0, "A"},
        {"id equal to the count", AB, false, 2, invalid, 0, "A"},
        {"id while open", AB, true, 1, openId, 0, "A"},
        {"mapper id while open", AB, true, TMidiOutput::MidiMapper, openId, 0, "A"},
        {"name selects the device", AB, false, QStringLiteral("B"), {}, 1, "B"},
        {"mapper name", AB, false, QStringLiteral("Fake Mapper"), {}, -1, "Fake Mapper"},
        {"the mapper comes before an equal device", mapperAndDevice, false, QStringLiteral("Fake Mapper"), {}, -1, "Fake Mapper"},
        {"first of two equal names", TwoEqual, false, QStringLiteral("Dup"), {}, 1, "Dup"},
        {"name compare counts case", AB, false, QStringLiteral("a"), "MIDI output Device a not installed", 0, "A"},
        {"name while open", AB, true, QStringLiteral("B"), openName, 0, "A"},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = c.devices;
        TMidiOutput output(backend);
        if (c.whileOpen) {
            ASSERT_TRUE(output.Open());
        }
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(select(output, c.choice));
        } else {
            EXPECT_EQ(errorText<EMidiOutputError>([&] { select(output, c.choice); }), c.error);
        }
        EXPECT_EQ(output.DeviceID(), c.id);
        EXPECT_EQ(output.ProductName(), c.productName);
    }
}

TEST(MidiOutputPort, CountsDevicesWithoutTheMapper)
{
    FakeMidiBackend backend;
    backend.outputs = TwoEqual;
    backend.inputs = AB;
    EXPECT_EQ(TMidiOutput(backend).NumDevs(), 3);
    EXPECT_EQ(TMidiInput(backend).NumDevs(), 2);
}

TEST(MidiOutputPort, OpenReportsTheOutcomeAndNeverThrows)
{
    struct Case {
        const char* name;
        bool opens;
        bool throws;
        int device;
    };
    const Case cases[] = {
        {"device opens", true, false, 1},
        {"mapper opens", true, false, TMidiOutput::MidiMapper},
        {"device refuses", false, false, 1},
        {"backend throws", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = AB;
        backend.outputOpens = c.opens;
        backend.openThrows = c.throws;
        TMidiOutput output(backend);
        output.setDeviceID(c.device);
        const bool expected = c.opens && !c.throws;
        bool opened = !expected;
        EXPECT_NO_THROW(opened = output.Open());
        EXPECT_EQ(opened, expected);
        EXPECT_EQ(output.isOpen(), expected);
        if (expected) {
            EXPECT_EQ(backend.openedOutput, c.device);
        }
    }
}

TEST(MidiOutputPort, ShortMessagesGoOutWithTheirWireLength)
{
    struct Case {
        const char* name;
        std::uint8_t status, data1, data2;
        Bytes wire;
    };
    const Case cases[] = {
        {"note on", 0x90, 0x3C, 0x7F, {0x90, 0x3C, 0x7F}},
        {"note off", 0x81, 0x3C, 0x40, {0x81, 0x3C, 0x40}},
        {"key pressure", 0xA0, 0x3C, 0x10, {0xA0, 0x3C, 0x10}},
        {"controller", 0xB0, 0x07, 0x64, {0xB0, 0x07, 0x64}},
        {"program change", 0xC5, 0x10, 0x33, {0xC5, 0x10}},
        {"channel pressure", 0xD2, 0x40, 0x33, {0xD2, 0x40}},
        {"pitch bend", 0xE0, 0x00, 0x40, {0xE0, 0x00, 0x40}},
        {"time code quarter frame", 0xF1, 0x20, 0x33, {0xF1, 0x20}},
        {"song position", 0xF2, 0x10, 0x20, {0xF2, 0x10, 0x20}},
        {"song select", 0xF3, 0x05, 0x33, {0xF3, 0x05}},
        {"tune request", 0xF6, 0x33, 0x33, {0xF6}},
        {"timing clock", 0xF8, 0x33, 0x33, {0xF8}},
        {"start", 0xFA, 0x33, 0x33, {0xFA}},
        {"reset", 0xFF, 0x33, 0x33, {0xFF}},
        {"data bytes keep seven bits", 0x90, 0xBC, 0xFF, {0x90, 0x3C, 0x7F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = AB;
        TMidiOutput output(backend);
        ASSERT_TRUE(output.Open());
        output.PutShort(c.status, c.data1, c.data2);
        ASSERT_EQ(backend.sent.size(), 1u);
        EXPECT_EQ(backend.sent[0], c.wire);

        TMyMidiEvent event;
        event.MidiMessage = c.status;
        event.Data1 = c.data1;
        event.Data2 = c.data2;
        output.PutMidiEvent(event);
        ASSERT_EQ(backend.sent.size(), 2u);
        EXPECT_EQ(backend.sent[1], c.wire);
    }
}

TEST(MidiOutputPort, RefusesWhatCannotBeSent)
{
    const QString notOpen = QStringLiteral("The MIDI output port is not open.");
    const QString eventNotOpen = QStringLiteral("MIDI Output device not open");
    const QString invalid = QStringLiteral("The MIDI message is not valid.");
    TMyMidiEvent sysexEvent;
    sysexEvent.MidiMessage = 0xF0;
    sysexEvent.Sysex = QByteArray("\xF0\x7E\x7F\x09\x01\xF7", 6);
    TMyMidiEvent noteEvent;
    noteEvent.MidiMessage = 0x90;
    noteEvent.Data1 = 0x3C;
    noteEvent.Data2 = 0x7F;

    struct Case {
        const char* name;
        bool open;
        bool sendThrows;
        std::function<void(TMidiOutput&)> action;
        QString error;
    };
    const std::vector<Case> cases = {
        {"short message on a closed port", false, false, [](TMidiOutput& o) { o.PutShort(0x90, 0x3C, 0x7F); }, notOpen},
        {"sysex event on a closed port", false, false, [&](TMidiOutput& o) { o.PutMidiEvent(sysexEvent); }, eventNotOpen},
        {"short event on a closed port", false, false, [&](TMidiOutput& o) { o.PutMidiEvent(noteEvent); }, eventNotOpen},
        {"data byte as status", true, false, [](TMidiOutput& o) { o.PutShort(0x3C, 0x40, 0); }, invalid},
        {"sysex start as a short message", true, false, [](TMidiOutput& o) { o.PutShort(0xF0, 0x7E, 0); }, invalid},
        {"sysex end as a short message", true, false, [](TMidiOutput& o) { o.PutShort(0xF7, 0, 0); }, invalid},
        {"system refuses a short message", true, true, [](TMidiOutput& o) { o.PutShort(0x90, 0x3C, 0x7F); }, "The device was removed."},
        {"system refuses a sysex event", true, true, [&](TMidiOutput& o) { o.PutMidiEvent(sysexEvent); }, "The device was removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = AB;
        backend.sendThrows = c.sendThrows;
        TMidiOutput output(backend);
        if (c.open) {
            ASSERT_TRUE(output.Open());
        }
        EXPECT_EQ(errorText<EMidiOutputError>([&] { c.action(output); }), c.error);
        EXPECT_TRUE(backend.sent.empty());
        EXPECT_EQ(output.isOpen(), c.open);
    }
}

TEST(MidiOutputPort, SysexEventGoesOutAsOneLongMessage)
{
    FakeMidiBackend backend;
    backend.outputs = AB;
    TMidiOutput output(backend);
    ASSERT_TRUE(output.Open());
    TMyMidiEvent event;
    event.MidiMessage = 0xF0;
    event.Sysex = QByteArray(5000, '\x11');
    event.Sysex[0] = '\xF0';
    event.Sysex[4999] = '\xF7';
    output.PutMidiEvent(event);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0], Bytes(event.Sysex.begin(), event.Sysex.end()));
}

TEST(MidiOutputPort, CloseReleasesOrReportsTheSystemsRefusal)
{
    FakeMidiBackend backend;
    backend.outputs = AB;
    TMidiOutput output(backend);
    output.Close();
    EXPECT_EQ(backend.closeOutputCalls, 0) << "closing a closed port does nothing";

    ASSERT_TRUE(output.Open());
    backend.closeOutputError = QStringLiteral("The device is still playing.");
    EXPECT_EQ(errorText<EMidiOutputError>([&] { output.Close(); }), backend.closeOutputError);
    EXPECT_TRUE(output.isOpen());
    output.PutShort(0x90, 0x3C, 0x7F);
    EXPECT_EQ(backend.sent.size(), 1u);

    backend.closeOutputError.clear();
    output.Close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(backend.outputOpen);
}

TEST(MidiInputPort, FailedOpenLeavesThePortClosed)
{
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "backend throws" : "backend refuses");
        FakeMidiBackend backend;
        backend.inputs = AB;
        backend.inputOpens = throws;
        backend.openThrows = throws;
        TMidiInput input(backend);
        int calls = 0;
        input.OnMidiInput = [&](QObject*) { ++calls; };
        EXPECT_NO_THROW(input.Open());
        EXPECT_FALSE(input.isOpen());
        input.Start();
        backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
        runWindowThread();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(input.MessageCount(), 0);
    }
}

TEST(MidiInputPort, OpensTheSelectedDevice)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    input.setProductName(QStringLiteral("B"));
    input.Open();
    EXPECT_TRUE(input.isOpen());
    EXPECT_EQ(backend.openedInput, 1);
}

TEST(MidiInputPort, DeliversOnlyAfterStart)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    std::vector<QObject*> senders;
    input.OnMidiInput = [&](QObject* sender) { senders.push_back(sender); };
    input.Open();

    backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
    runWindowThread();
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(input.MessageCount(), 0);

    input.Start();
    backend.injectFromDriverThread(Bytes{0xC3, 0x05});
    runWindowThread();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &input);
    ASSERT_EQ(input.MessageCount(), 1);
    const auto event = input.GetMidiEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->MidiMessage, 0xC3);
    EXPECT_EQ(event->Data1, 0x05);
    EXPECT_EQ(event->Data2, 0);
    EXPECT_EQ(input.MessageCount(), 0);
    EXPECT_FALSE(input.GetMidiEvent());
}

TEST(MidiInputPort, NotificationsAreCoalescedAndSkipAnEmptyQueue)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    std::vector<int> countsSeen;
    bool drain = false;
    input.OnMidiInput = [&](QObject*) {
        countsSeen.push_back(input.MessageCount());
        while (drain && input.GetMidiEvent()) {
        }
    };
    input.Open();
    input.Start();

    // Three bursts before the window thread runs: one notification.
    backend.injectFromDriverThread({{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}});
    backend.injectFromDriverThread(Bytes{0xF8});
    backend.injectFromDriverThread({{0xB0, 0x07, 0x64}, {0xFE}, {0xE0, 0x00, 0x40}});
    runWindowThread();
    EXPECT_EQ(countsSeen, std::vector<int>{4});

    // Events left waiting are not announced again until more arrive.
    runWindowThread();
    EXPECT_EQ(countsSeen.size(), 1u);
    drain = true;
    backend.injectFromDriverThread(Bytes{0x90, 0x40, 0x7F});
    runWindowThread();
    EXPECT_EQ(countsSeen, (std::vector<int>{4, 5}));
    EXPECT_EQ(input.MessageCount(), 0);

    // Taken before the notification ran: it finds nothing and stays quiet.
    backend.injectFromDriverThread(Bytes{0x90, 0x41, 0x7F});
    EXPECT_TRUE(input.GetMidiEvent());
    runWindowThread();
    EXPECT_EQ(countsSeen.size(), 2u);
}

TEST(MidiInputPort, CloseDiscardsQueuedEventsAndLateNotifications)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    int calls = 0;
    input.OnMidiInput = [&](QObject*) { ++calls; };
    input.Open();
    input.Start();
    backend.injectFromDriverThread({{0x90, 0x3C, 0x7F}, {0x90, 0x3E, 0x7F}});
    input.Close();
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(backend.inputOpen);
    EXPECT_EQ(input.MessageCount(), 0);
    EXPECT_FALSE(input.GetMidiEvent());
    runWindowThread();
    EXPECT_EQ(calls, 0);

    input.Open();
    input.Start();
    EXPECT_EQ(input.MessageCount(), 0);
    input.Close();
    input.Close();
    EXPECT_EQ(backend.closeInputCalls, 2) << "closing a closed port does nothing";
}

TEST(MidiInputPort, CloseReportsTheSystemsRefusal)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    input.Open();
    backend.closeInputError = QStringLiteral("The device is busy.");
    EXPECT_EQ(errorText<EMidiInputError>([&] { input.Close(); }), backend.closeInputError);
}

TEST(MidiInputPort, SysexArrivesInBufferSizedPieces)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    TMidiInput input(backend);
    input.Open();
    input.Start();
    Bytes message(5000, 0x22);
    message.front() = 0xF0;
    message.back() = 0xF7;
    backend.injectFromDriverThread(message);
    ASSERT_EQ(input.MessageCount(), 2);
    for (int length : {TMidiInput::SysexBufferSize, 5000 - TMidiInput::SysexBufferSize}) {
        const auto event = input.GetMidiEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->MidiMessage, 0xF0);
        EXPECT_EQ(event->Sysex.size(), length);
    }
}

TEST(MidiInputPort, DriverCallingAfterCloseOrDestructionIsHarmless)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    backend.keepHandlerAfterClose = true;
    {
        TMidiInput input(backend);
        int calls = 0;
        input.OnMidiInput = [&](QObject*) { ++calls; };
        input.Open();
        input.Start();
        input.Close();
        backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
        runWindowThread();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(input.MessageCount(), 0);
        input.Open();
        input.Start();
    }
    // The port is gone while the driver still holds its handler.
    backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
    runWindowThread();
    SUCCEED();
}
