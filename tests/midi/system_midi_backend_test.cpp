/*
 * Checks a backend that joins a built-in synthesizer and a set of MIDI devices in one list of
 * outputs. The synthesizer has index 0 and also answers for the mapper at -1, so output n from 1
 * up is device n - 1. Parts builds the backend on two fakes and keeps pointers to them, through
 * which the tests set what opening answers and read what arrived. Messages go to whichever side is
 * open, and sending with none open throws. Pieces of a sysex are joined before the synthesizer
 * gets them, while a device gets them as they come.
 */
#include "midi/SystemMidiBackend.h"

#include "midi/MidiEventQueue.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/SynthOutput.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using Bytes = std::vector<std::uint8_t>;

namespace {

class FakeSynth : public SynthOutput {
public:
    // What open will answer; openNow holds whether the synthesizer is open at the moment.
    bool opens = true;
    bool openNow = false;
    int openCalls = 0;
    std::vector<Bytes> played;

    bool open() override
    {
        ++openCalls;
        return openNow = opens;
    }
    void close() override { openNow = false; }
    bool isOpen() const override { return openNow; }
    // Copies the bytes, because the span only refers to memory of the caller.
    void send(std::span<const std::uint8_t> message) override { played.emplace_back(message.begin(), message.end()); }
};

struct Parts {
    Parts()
    {
        auto fakeDevices = std::make_unique<FakeMidiBackend>();
        auto fakeSynth = std::make_unique<FakeSynth>();
        // Taken before the pointers are moved into the backend, which owns both fakes from then
        // on. They stay valid only as long as the backend lives.
        devices = fakeDevices.get();
        synth = fakeSynth.get();
        devices->inputs = {QStringLiteral("Keys In")};
        devices->outputs = {QStringLiteral("Ext A"), QStringLiteral("Ext B")};
        backend = std::make_unique<SystemMidiBackend>(std::move(fakeDevices), std::move(fakeSynth));
    }

    FakeMidiBackend* devices;
    FakeSynth* synth;
    std::unique_ptr<SystemMidiBackend> backend;
};

} // namespace

TEST(SystemMidiBackend, BuiltInSynthComesFirstAndStandsInForTheMapper)
{
    Parts parts;
    EXPECT_EQ(parts.backend->outputNames(), (QStringList{"Notara GM Synth", "Ext A", "Ext B"}));
    EXPECT_EQ(parts.backend->inputNames(), QStringList{"Keys In"});
    EXPECT_EQ(parts.backend->mapperName(), QStringLiteral("MIDI Mapper"));
}

TEST(SystemMidiBackend, OutputsRouteToTheirDevice)
{
    struct Case {
        int index;
        bool synth;
        int deviceIndex;
    };
    // A device index of -2 means that no device was opened. Output 2 reaches device 1, because the
    // synthesizer takes up index 0.
    const Case cases[] = {{-1, true, -2}, {0, true, -2}, {1, false, 0}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Fresh fakes for each case, so the messages of one do not count in the next.
        Parts parts;
        ASSERT_TRUE(parts.backend->openOutput(c.index));
        const Bytes note{0x90, 0x3C, 0x7F};
        parts.backend->sendOutput(note);
        EXPECT_EQ(parts.synth->isOpen(), c.synth);
        EXPECT_EQ(parts.synth->played.size(), c.synth ? 1u : 0u);
        EXPECT_EQ(parts.devices->openedOutput, c.deviceIndex);
        EXPECT_EQ(parts.devices->sent.size(), c.synth ? 0u : 1u);

        parts.backend->closeOutput();
        EXPECT_FALSE(parts.synth->isOpen());
        EXPECT_FALSE(parts.devices->outputOpen);
        EXPECT_THROW(parts.backend->sendOutput(note), std::runtime_error);
    }
}

TEST(SystemMidiBackend, FailuresPassThrough)
{
    Parts parts;
    parts.synth->opens = false;
    parts.devices->outputOpens = false;
    EXPECT_FALSE(parts.backend->openOutput(-1));
    EXPECT_FALSE(parts.backend->openOutput(0));
    EXPECT_FALSE(parts.backend->openOutput(1));
    // Below the mapper's -1 there is no output, so this fails whatever the fakes answer.
    EXPECT_FALSE(parts.backend->openOutput(-2));
    // A failed open leaves nothing selected, so sending throws as it does after a close.
    EXPECT_THROW(parts.backend->sendOutput(Bytes{0x90, 0x3C, 0x7F}), std::runtime_error);
}

TEST(SystemMidiBackend, PortsSelectTheSynthByNameOrAsTheMapper)
{
    Parts parts;
    MidiOutputPort output(*parts.backend);
    EXPECT_EQ(output.productName(), QStringLiteral("Notara GM Synth"));
    output.setDeviceId(MidiOutputPort::MidiMapper);
    EXPECT_EQ(output.productName(), QStringLiteral("MIDI Mapper"));
    output.setProductName(QStringLiteral("Notara GM Synth"));
    EXPECT_EQ(output.deviceId(), 0);
    ASSERT_TRUE(output.open());
    output.sendShort(0xC0, 0x13, 0);
    // A program change has one data byte, so the third argument must not be sent.
    EXPECT_EQ(parts.synth->played, std::vector<Bytes>{Bytes({0xC0, 0x13})});

    MidiInputPort input(*parts.backend);
    input.setProductName(QStringLiteral("Keys In"));
    input.open();
    EXPECT_EQ(parts.devices->openedInput, 0);
}

TEST(SystemMidiBackend, PreparingOpensTheSynthForTheFirstOutput)
{
    struct Case {
        int index;
        bool synthStaysOpen;
        int deviceIndex;
    };
    const Case cases[] = {{-1, true, -2}, {0, true, -2}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Parts parts;
        parts.backend->prepare();
        EXPECT_EQ(parts.devices->prepareCalls, 1);
        EXPECT_TRUE(parts.synth->isOpen());
        ASSERT_TRUE(parts.backend->openOutput(c.index));
        // Still one call: opening the output takes over the synthesizer that prepare opened
        // instead of opening it again.
        EXPECT_EQ(parts.synth->openCalls, 1);
        // Choosing a device closes the prepared synthesizer, which would otherwise stay open
        // unused.
        EXPECT_EQ(parts.synth->isOpen(), c.synthStaysOpen);
        EXPECT_EQ(parts.devices->openedOutput, c.deviceIndex);
    }
}

TEST(SystemMidiBackend, ASynthThatFailedWhilePreparingIsNotTriedTwiceInARow)
{
    Parts parts;
    parts.synth->opens = false;
    parts.backend->prepare();
    EXPECT_FALSE(parts.backend->openOutput(0));
    // The failure from prepare is the answer to the first open, so the count stays at 1. It is
    // used up by that, and the next open makes a second try.
    EXPECT_EQ(parts.synth->openCalls, 1);
    // A later attempt, such as a reconnect, tries again.
    parts.synth->opens = true;
    EXPECT_TRUE(parts.backend->openOutput(0));
    EXPECT_EQ(parts.synth->openCalls, 2);
}

namespace {

// Builds a sysex of the given length, which must be at least 2 for its first and last bytes.
Bytes sysexOf(std::size_t length)
{
    Bytes message(length, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    // Data runs from 0 to 0x7E and starts over, so no byte looks like a status byte and pieces
    // joined in the wrong order would show.
    for (std::size_t i = 1; i + 1 < length; ++i)
        message[i] = static_cast<std::uint8_t>(i % 0x7F);
    return message;
}

// The pieces the input port's queue makes of a message.
std::vector<Bytes> piecesOf(const Bytes& message, std::size_t size = MidiInputPort::SysexBufferSize)
{
    std::vector<Bytes> pieces;
    // The last piece takes what is left: 10 bytes at a size of 4 give pieces of 4, 4 and 2.
    for (std::size_t at = 0; at < message.size(); at += size)
        pieces.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                            message.begin() + static_cast<std::ptrdiff_t>(std::min(message.size(), at + size)));
    return pieces;
}

} // namespace

TEST(SystemMidiBackend, LongSysexReachesTheSynthWholeThroughThePassThrough)
{
    Parts parts;
    MidiOutputPort output(*parts.backend);
    ASSERT_TRUE(output.open());
    MidiEventQueue queue(MidiInputPort::Capacity, MidiInputPort::SysexBufferCount, MidiInputPort::SysexBufferSize);
    const Bytes message = sysexOf(10000);
    ASSERT_TRUE(queue.append(message, 0));
    // The queue splits the message over three events; the backend has to make one message of them
    // again.
    ASSERT_EQ(queue.size(), 3);
    while (auto event = queue.take())
        output.sendEvent(*event);
    EXPECT_EQ(parts.synth->played, std::vector<Bytes>{message});
}

TEST(SystemMidiBackend, TheSynthNeverGetsAPieceOfASysex)
{
    const Bytes note{0x90, 0x3C, 0x7F};
    const Bytes start{0xFA};
    const Bytes shortSysex{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const Bytes whole = sysexOf(9000);
    const std::vector<Bytes> pieces = piecesOf(whole);
    // One byte more than sixteen pieces of 4096 bytes, 65537 in all.
    const std::vector<Bytes> huge = piecesOf(sysexOf(16 * 4096 + 1));
    std::vector<Bytes> afterHuge = huge;
    // Stray later pieces follow the message that was too long. They must be dropped too, while the
    // complete sysex after them is played.
    afterHuge.insert(afterHuge.end(), {pieces[1], pieces[2], shortSysex});
    // What is sent and what the synthesizer may then play. A real-time byte passes at once and
    // leaves the joining undisturbed. A note or a new sysex drops what was gathered, and the
    // pieces still to come are dropped with it. Pieces without their beginning, or a beginning
    // without its end, play nothing.
    const struct {
        const char* name;
        std::vector<Bytes> sent;
        std::vector<Bytes> played;
    } cases[] = {
        {"one piece", {shortSysex}, {shortSysex}},
        {"three pieces", pieces, {whole}},
        {"real-time byte between pieces", {pieces[0], start, pieces[1], pieces[2]}, {start, whole}},
        {"last piece lost, a note follows", {pieces[0], pieces[1], note, pieces[2]}, {note}},
        {"a new sysex before the end", {pieces[0], shortSysex, pieces[1], pieces[2]}, {shortSysex}},
        {"first piece lost", {pieces[1], pieces[2], note}, {note}},
        {"longer than the input can hold", huge, {}},
        {"after one too long", afterHuge, {shortSysex}},
        {"never ended", {pieces[0]}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Parts parts;
        ASSERT_TRUE(parts.backend->openOutput(0));
        for (const Bytes& message : c.sent)
            parts.backend->sendOutput(message);
        EXPECT_EQ(parts.synth->played.size(), c.played.size());
        // Compared inside EXPECT_TRUE, so a mismatch does not print thousands of bytes; the size
        // check before it gives the counts.
        EXPECT_TRUE(parts.synth->played == c.played);
    }

    // A device gets the pieces as they come; it reads them as a stream.
    Parts parts;
    ASSERT_TRUE(parts.backend->openOutput(1));
    for (const Bytes& piece : pieces)
        parts.backend->sendOutput(piece);
    EXPECT_EQ(parts.devices->sent, pieces);
}

TEST(SystemMidiBackend, ReopeningTheSynthForgetsAPartlyReceivedSysex)
{
    const Bytes whole = sysexOf(5000);
    const std::vector<Bytes> pieces = piecesOf(whole);
    Parts parts;
    ASSERT_TRUE(parts.backend->openOutput(0));
    parts.backend->sendOutput(pieces[0]);
    parts.backend->closeOutput();
    ASSERT_TRUE(parts.backend->openOutput(0));
    // This piece holds the end of the sysex. Had the first piece survived the close, the two would
    // make a whole message and be played.
    parts.backend->sendOutput(pieces[1]);
    EXPECT_TRUE(parts.synth->played.empty());
}
