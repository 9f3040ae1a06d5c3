/*
 * Checks the MIDI input and output ports against a fake backend, so no device or MIDI service is
 * touched. Each test sets the fake's device lists and failure switches, drives a port through
 * selection, open, start, send or close, then compares what the port reports with what the fake
 * recorded. Incoming data takes two steps: the driver thread queues events in the port, and a
 * posted notification later raises messagesWaiting on the window thread. A test must therefore
 * call runWindowThread() before it can expect the signal, while messageCount() already shows the
 * events.
 */
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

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
    // Called without arguments, this delivers what is already posted to objects of the calling
    // thread and returns without waiting. The injection therefore has to come first, and a test
    // decides exactly when the window thread gets its turn.
    QCoreApplication::sendPostedEvents();
}

// Applies a table row's choice through the setter that matches the type it holds: an int goes to
// setDeviceId(), a QString to setProductName(). As a template it serves both port classes, so
// their tables share one row type.
template <typename Port>
void select(Port& port, const std::variant<int, QString>& choice)
{
    if (std::holds_alternative<int>(choice))
        port.setDeviceId(std::get<int>(choice));
    else
        port.setProductName(std::get<QString>(choice));
}

// Returns the message of the ErrorType that the action throws. An action that ends normally gives
// a marker text instead, so a call that should have failed cannot match an expected message by
// accident. An exception of another type passes through and fails the test.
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

// One row of a selection table: the starting state, the choice to make, and what the port must
// report afterwards. For a refused choice, id and productName hold the selection from before the
// attempt, because a refusal must not move it.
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
// Two devices share a name, so a lookup by "Dup" has to settle on one of them. The tests expect
// index 1, the earlier of the two.
const QStringList TwoEqual{QStringLiteral("A"), QStringLiteral("Dup"), QStringLiteral("Dup")};

} // namespace

// A new port selects device 0, which is why the refused rows expect 0 and "A". Valid ids run from
// 0 to count - 1: with two devices 1 is taken, while 2 and -1 are refused. With no devices even 0
// is refused, and the port still reports id 0 with an empty name.
TEST(MidiInputPort, DeviceSelectionRules)
{
    const QString openId = QStringLiteral("Change to DeviceID while device was open");
    const QString openName = QStringLiteral("Change to ProductName while device was open");
    const QString invalid = QStringLiteral("Invalid device ID");
    // The not-installed text ends in a space for the input port and has none for the output port.
    // The comparison is exact, so both spellings are part of what is checked.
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
        // Declared before the port and so destroyed after it. The port goes on using the backend
        // after construction, for example in open(), so the backend has to outlive it.
        FakeMidiBackend backend;
        backend.inputs = c.devices;
        MidiInputPort input(backend);
        // The port is opened on its default device first, so the choice that follows meets an open
        // port. ASSERT stops here if opening failed, since the row would otherwise test the wrong
        // rule.
        if (c.whileOpen) {
            input.open();
            ASSERT_TRUE(input.isOpen());
        }
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(select(input, c.choice));
        } else {
            EXPECT_EQ(errorText<MidiInputError>([&] { select(input, c.choice); }), c.error);
        }
        // Read after both outcomes: an accepted choice must show up in id and name together, and a
        // refused one must leave both as they were.
        EXPECT_EQ(input.deviceId(), c.id);
        EXPECT_EQ(input.productName(), c.productName);
    }
}

// Follows the input rules with one more valid id, the mapper at -1, so the lower bound moves down
// and -2 is the first refused value below it. The mapper can be selected even when the device list
// is empty, and by name as well as by id. An open port refuses it like any other change.
TEST(MidiOutputPort, DeviceSelectionRules)
{
    const QString openId = QStringLiteral("Change to DeviceID while device was open");
    const QString openName = QStringLiteral("Change to ProductName while device was open");
    const QString invalid = QStringLiteral("Invalid device ID");
    // A real device carries the mapper's name here. Selecting that name must give -1 and not index
    // 0, which shows that the mapper is compared before the device list.
    const QStringList mapperAndDevice{QStringLiteral("Fake Mapper"), QStringLiteral("B")};
    const SelectCase cases[] = {
        {"id selects the device", AB, false, 1, {}, 1, "B"},
        {"mapper id", AB, false, MidiOutputPort::MidiMapper, {}, -1, "Fake Mapper"},
        {"mapper id without devices", {}, false, MidiOutputPort::MidiMapper, {}, -1, "Fake Mapper"},
        {"id below the mapper", AB, false, -2, invalid, 0, "A"},
        {"id equal to the count", AB, false, 2, invalid, 0, "A"},
        {"id while open", AB, true, 1, openId, 0, "A"},
        {"mapper id while open", AB, true, MidiOutputPort::MidiMapper, openId, 0, "A"},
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
        MidiOutputPort output(backend);
        if (c.whileOpen) {
            ASSERT_TRUE(output.open());
        }
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(select(output, c.choice));
        } else {
            EXPECT_EQ(errorText<MidiOutputError>([&] { select(output, c.choice); }), c.error);
        }
        EXPECT_EQ(output.deviceId(), c.id);
        EXPECT_EQ(output.productName(), c.productName);
    }
}

// Three outputs must count as 3, not 4, although the mapper can be selected too. The input list
// has a different length, so a port that counted the wrong list would be noticed.
TEST(MidiOutputPort, CountsDevicesWithoutTheMapper)
{
    FakeMidiBackend backend;
    backend.outputs = TwoEqual;
    backend.inputs = AB;
    EXPECT_EQ(MidiOutputPort(backend).deviceCount(), 3);
    EXPECT_EQ(MidiInputPort(backend).deviceCount(), 2);
}

// Output open() reports failure through its return value, whether the backend refuses or throws. A
// caller that ignores the result learns of the failure only from a later send, which throws on a
// closed port.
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
        {"mapper opens", true, false, MidiOutputPort::MidiMapper},
        {"device refuses", false, false, 1},
        {"backend throws", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = AB;
        backend.outputOpens = c.opens;
        backend.openThrows = c.throws;
        MidiOutputPort output(backend);
        output.setDeviceId(c.device);
        // In the last row the fake is set to open and to throw as well. The exception wins, so
        // true && !true gives false and the port must stay closed.
        const bool expected = c.opens && !c.throws;
        // Starts as the opposite of the expected result, so the comparison below can pass only if
        // open() really returned and assigned a value.
        bool opened = !expected;
        EXPECT_NO_THROW(opened = output.open());
        EXPECT_EQ(opened, expected);
        EXPECT_EQ(output.isOpen(), expected);
        if (expected) {
            // The selected id reaches the backend unchanged, including -1 for the mapper. The port
            // does not translate it into a device index.
            EXPECT_EQ(backend.openedOutput, c.device);
        }
    }
}

// The status byte decides how many bytes go out. Program change, channel pressure, quarter frame
// and song select take one data byte, tune request and the real-time messages take none, and the
// other rows take two. The 0x33 values fill unused arguments and must not appear on the wire. Used
// data bytes are cut to seven bits: 0xBC & 0x7F is 0x3C.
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
        MidiOutputPort output(backend);
        ASSERT_TRUE(output.open());
        output.sendShort(c.status, c.data1, c.data2);
        ASSERT_EQ(backend.sent.size(), 1u);
        EXPECT_EQ(backend.sent[0], c.wire);

        // The same message sent as an event must give the same bytes, so sendEvent() has to apply
        // the same length and seven-bit rules as sendShort().
        MidiEvent event;
        event.status = c.status;
        event.data1 = c.data1;
        event.data2 = c.data2;
        output.sendEvent(event);
        ASSERT_EQ(backend.sent.size(), 2u);
        EXPECT_EQ(backend.sent[1], c.wire);
    }
}

// Each refusal must surface as MidiOutputError with its exact text, send nothing and leave the
// open state alone. A closed port words it differently for sendShort() and sendEvent(), and
// sendEvent() uses one text for short and sysex events alike. Exceptions from the backend's send
// arrive as the port's own error type with the message kept.
TEST(MidiOutputPort, RefusesWhatCannotBeSent)
{
    const QString notOpen = QStringLiteral("The MIDI output port is not open.");
    const QString eventNotOpen = QStringLiteral("MIDI Output device not open");
    const QString invalid = QStringLiteral("The MIDI message is not valid.");
    MidiEvent sysexEvent;
    sysexEvent.status = 0xF0;
    sysexEvent.sysex = QByteArray("\xF0\x7E\x7F\x09\x01\xF7", 6);
    MidiEvent noteEvent;
    noteEvent.status = 0x90;
    noteEvent.data1 = 0x3C;
    noteEvent.data2 = 0x7F;

    struct Case {
        const char* name;
        bool open;
        bool sendThrows;
        std::function<void(MidiOutputPort&)> action;
        QString error;
    };
    // A short message needs a status byte of 0x80 or above, so 0x3C is refused. 0xF0 and 0xF7 are
    // refused too, since they delimit a sysex message, whose length a short message cannot
    // express. Some actions capture the two events by reference, so those must outlive the table.
    const std::vector<Case> cases = {
        {"short message on a closed port", false, false, [](MidiOutputPort& o) { o.sendShort(0x90, 0x3C, 0x7F); }, notOpen},
        {"sysex event on a closed port", false, false, [&](MidiOutputPort& o) { o.sendEvent(sysexEvent); }, eventNotOpen},
        {"short event on a closed port", false, false, [&](MidiOutputPort& o) { o.sendEvent(noteEvent); }, eventNotOpen},
        {"data byte as status", true, false, [](MidiOutputPort& o) { o.sendShort(0x3C, 0x40, 0); }, invalid},
        {"sysex start as a short message", true, false, [](MidiOutputPort& o) { o.sendShort(0xF0, 0x7E, 0); }, invalid},
        {"sysex end as a short message", true, false, [](MidiOutputPort& o) { o.sendShort(0xF7, 0, 0); }, invalid},
        {"system refuses a short message", true, true, [](MidiOutputPort& o) { o.sendShort(0x90, 0x3C, 0x7F); }, "The device was removed."},
        {"system refuses a sysex event", true, true, [&](MidiOutputPort& o) { o.sendEvent(sysexEvent); }, "The device was removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMidiBackend backend;
        backend.outputs = AB;
        backend.sendThrows = c.sendThrows;
        MidiOutputPort output(backend);
        if (c.open) {
            ASSERT_TRUE(output.open());
        }
        EXPECT_EQ(errorText<MidiOutputError>([&] { c.action(output); }), c.error);
        EXPECT_TRUE(backend.sent.empty());
        // A failed send does not close the port; the caller decides whether to try again or close.
        EXPECT_EQ(output.isOpen(), c.open);
    }
}

// Outgoing sysex is not split: 5000 bytes must arrive as one backend message, byte for byte.
// Incoming sysex differs, as it is cut at the input buffer size.
TEST(MidiOutputPort, SysexEventGoesOutAsOneLongMessage)
{
    FakeMidiBackend backend;
    backend.outputs = AB;
    MidiOutputPort output(backend);
    ASSERT_TRUE(output.open());
    MidiEvent event;
    event.status = 0xF0;
    event.sysex = QByteArray(5000, '\x11');
    event.sysex[0] = '\xF0';
    event.sysex[4999] = '\xF7';
    output.sendEvent(event);
    ASSERT_EQ(backend.sent.size(), 1u);
    EXPECT_EQ(backend.sent[0], Bytes(event.sysex.begin(), event.sysex.end()));
}

// close() throws when the system refuses and keeps the port open, so the caller can go on sending
// and try again later. The port may count as closed only once the backend has let the device go.
TEST(MidiOutputPort, CloseReleasesOrReportsTheSystemsRefusal)
{
    FakeMidiBackend backend;
    backend.outputs = AB;
    MidiOutputPort output(backend);
    output.close();
    EXPECT_EQ(backend.closeOutputCalls, 0) << "closing a closed port does nothing";

    ASSERT_TRUE(output.open());
    backend.closeOutputError = QStringLiteral("The device is still playing.");
    EXPECT_EQ(errorText<MidiOutputError>([&] { output.close(); }), backend.closeOutputError);
    EXPECT_TRUE(output.isOpen());
    // Proves that the port is still usable after the refused close, not merely flagged as open.
    output.sendShort(0x90, 0x3C, 0x7F);
    EXPECT_EQ(backend.sent.size(), 1u);

    backend.closeOutputError.clear();
    output.close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_FALSE(backend.outputOpen);
}

// Input open() swallows both kinds of failure, so callers have to ask isOpen() for the outcome.
// Calling start() afterwards is allowed and must not let any data through.
TEST(MidiInputPort, FailedOpenLeavesThePortClosed)
{
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "backend throws" : "backend refuses");
        FakeMidiBackend backend;
        backend.inputs = AB;
        // In the second pass the fake would open the device, so the exception is the one cause of
        // failure. In the first pass it refuses without throwing.
        backend.inputOpens = throws;
        backend.openThrows = throws;
        MidiInputPort input(backend);
        int calls = 0;
        QObject::connect(&input, &MidiInputPort::messagesWaiting, [&] { ++calls; });
        EXPECT_NO_THROW(input.open());
        EXPECT_FALSE(input.isOpen());
        input.start();
        backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
        runWindowThread();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(input.messageCount(), 0);
    }
}

// The name is resolved to its index, and open() hands that index to the backend: "B" is second in
// the list, so 1 is expected.
TEST(MidiInputPort, OpensTheSelectedDevice)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    input.setProductName(QStringLiteral("B"));
    input.open();
    EXPECT_TRUE(input.isOpen());
    EXPECT_EQ(backend.openedInput, 1);
}

TEST(MidiInputPort, DeliversOnlyAfterStart)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    std::vector<QObject*> senders;
    QObject::connect(&input, &MidiInputPort::messagesWaiting, [&] { senders.push_back(&input); });
    input.open();

    // Data that arrives between open() and start() is dropped, not kept for later. The count stays
    // 0, and after start() the first event seen is the program change.
    backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
    runWindowThread();
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(input.messageCount(), 0);

    input.start();
    backend.injectFromDriverThread(Bytes{0xC3, 0x05});
    runWindowThread();
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], &input);
    ASSERT_EQ(input.messageCount(), 1);
    const auto event = input.takeEvent();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->status, 0xC3);
    EXPECT_EQ(event->data1, 0x05);
    // A program change carries one data byte, so the second must read as 0 and not as a leftover
    // from another message.
    EXPECT_EQ(event->data2, 0);
    EXPECT_EQ(input.messageCount(), 0);
    // Taking from an empty queue gives an empty result and does not block, so a reader can loop
    // until it gets one.
    EXPECT_FALSE(input.takeEvent());
}

// At most one notification is pending at a time, however many bursts arrive before it runs. A
// listener should therefore drain the queue on each signal, because events it leaves behind are
// announced again only when new data comes in.
TEST(MidiInputPort, NotificationsAreCoalescedAndSkipAnEmptyQueue)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    std::vector<int> countsSeen;
    bool drain = false;
    QObject::connect(&input, &MidiInputPort::messagesWaiting, [&] {
        countsSeen.push_back(input.messageCount());
        while (drain && input.takeEvent()) {
        }
    });
    input.open();
    input.start();

    // Three bursts before the window thread runs: one notification.
    backend.injectFromDriverThread({{0x90, 0x3C, 0x7F}, {0x80, 0x3C, 0x40}});
    backend.injectFromDriverThread(Bytes{0xF8});
    backend.injectFromDriverThread({{0xB0, 0x07, 0x64}, {0xFE}, {0xE0, 0x00, 0x40}});
    runWindowThread();
    // The bursts hold six messages, but timing clock 0xF8 and active sensing 0xFE are not queued:
    // 2 + 0 + 2 leaves 4.
    EXPECT_EQ(countsSeen, std::vector<int>{4});

    // Events left waiting are not announced again until more arrive.
    runWindowThread();
    EXPECT_EQ(countsSeen.size(), 1u);
    drain = true;
    backend.injectFromDriverThread(Bytes{0x90, 0x40, 0x7F});
    runWindowThread();
    // The four events left from before plus the new one make 5. The count is recorded before the
    // handler drains, so the queue is empty afterwards.
    EXPECT_EQ(countsSeen, (std::vector<int>{4, 5}));
    EXPECT_EQ(input.messageCount(), 0);

    // Taken before the notification ran: it finds nothing and stays quiet.
    backend.injectFromDriverThread(Bytes{0x90, 0x41, 0x7F});
    EXPECT_TRUE(input.takeEvent());
    runWindowThread();
    EXPECT_EQ(countsSeen.size(), 2u);
}

// close() has to deal with two leftovers: events already queued and a notification already posted.
// The events are thrown away, and the notification must not raise the signal when the window
// thread finally runs. A reopened port starts with an empty queue.
TEST(MidiInputPort, CloseDiscardsQueuedEventsAndLateNotifications)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    int calls = 0;
    QObject::connect(&input, &MidiInputPort::messagesWaiting, [&] { ++calls; });
    input.open();
    input.start();
    backend.injectFromDriverThread({{0x90, 0x3C, 0x7F}, {0x90, 0x3E, 0x7F}});
    input.close();
    EXPECT_FALSE(input.isOpen());
    EXPECT_FALSE(backend.inputOpen);
    EXPECT_EQ(input.messageCount(), 0);
    EXPECT_FALSE(input.takeEvent());
    runWindowThread();
    EXPECT_EQ(calls, 0);

    input.open();
    input.start();
    EXPECT_EQ(input.messageCount(), 0);
    input.close();
    input.close();
    // The two open and close pairs give 2. The extra close() must not reach the backend.
    EXPECT_EQ(backend.closeInputCalls, 2) << "closing a closed port does nothing";
}

TEST(MidiInputPort, CloseReportsTheSystemsRefusal)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    input.open();
    backend.closeInputError = QStringLiteral("The device is busy.");
    EXPECT_EQ(errorText<MidiInputError>([&] { input.close(); }), backend.closeInputError);
}

// A sysex message longer than the buffer becomes several events in order, full pieces first and
// the rest last. Each piece has status 0xF0, even the second, whose data does not begin with that
// byte. A receiver therefore has to join pieces until the closing 0xF7.
TEST(MidiInputPort, SysexArrivesInBufferSizedPieces)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    MidiInputPort input(backend);
    input.open();
    input.start();
    Bytes message(5000, 0x22);
    message.front() = 0xF0;
    message.back() = 0xF7;
    backend.injectFromDriverThread(message);
    // No window thread run is needed here, because events are queued during the driver's call and
    // only the signal is deferred.
    ASSERT_EQ(input.messageCount(), 2);
    for (int length : {MidiInputPort::SysexBufferSize, 5000 - MidiInputPort::SysexBufferSize}) {
        const auto event = input.takeEvent();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->status, 0xF0);
        EXPECT_EQ(event->sysex.size(), length);
    }
}

TEST(MidiInputPort, DriverCallingAfterCloseOrDestructionIsHarmless)
{
    FakeMidiBackend backend;
    backend.inputs = AB;
    // Makes the fake go on calling the handler it was given, like a driver whose last callback
    // overlaps the close.
    backend.keepHandlerAfterClose = true;
    {
        MidiInputPort input(backend);
        int calls = 0;
        QObject::connect(&input, &MidiInputPort::messagesWaiting, [&] { ++calls; });
        input.open();
        input.start();
        input.close();
        backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
        runWindowThread();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(input.messageCount(), 0);
        // Opened and started again so that the port is destroyed while receiving. The handler the
        // driver keeps then belongs to a live session, not to one already closed.
        input.open();
        input.start();
    }
    // The port is gone while the driver still holds its handler.
    backend.injectFromDriverThread(Bytes{0x90, 0x3C, 0x7F});
    runWindowThread();
    // Nothing is left to compare once the port is gone. The check is that the late call and the
    // event run get this far without crashing.
    SUCCEED();
}
