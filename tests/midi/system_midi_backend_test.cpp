#include "midi/SystemMidiBackend.h"

#include "midi/MidiPorts.h"
#include "midi/SynthOutput.h"
#include "support/FakeMidiBackend.h"

#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using Bytes = std::vector<std::uint8_t>;

namespace {

class FakeSynth : public SynthOutput {
public:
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
    void send(std::span<const std::uint8_t> message) override { played.emplace_back(message.begin(), message.end()); }
};

struct Parts {
    Parts()
    {
        auto fakeDevices = std::make_unique<FakeMidiBackend>();
        auto fakeSynth = std::make_unique<FakeSynth>();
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
    const Case cases[] = {{-1, true, -2}, {0, true, -2}, {1, false, 0}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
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
    EXPECT_FALSE(parts.backend->openOutput(-2));
    EXPECT_THROW(parts.backend->sendOutput(Bytes{0x90, 0x3C, 0x7F}), std::runtime_error);
}

TEST(SystemMidiBackend, PortsSelectTheSynthByNameOrAsTheMapper)
{
    Parts parts;
    TMidiOutput output(*parts.backend);
    EXPECT_EQ(output.ProductName(), QStringLiteral("Notara GM Synth"));
    output.setDeviceID(TMidiOutput::MidiMapper);
    EXPECT_EQ(output.ProductName(), QStringLiteral("MIDI Mapper"));
    output.setProductName(QStringLiteral("Notara GM Synth"));
    EXPECT_EQ(output.DeviceID(), 0);
    ASSERT_TRUE(output.Open());
    output.PutShort(0xC0, 0x13, 0);
    EXPECT_EQ(parts.synth->played, std::vector<Bytes>{Bytes({0xC0, 0x13})});

    TMidiInput input(*parts.backend);
    input.setProductName(QStringLiteral("Keys In"));
    input.Open();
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
        EXPECT_EQ(parts.synth->openCalls, 1);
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
    EXPECT_EQ(parts.synth->openCalls, 1);
    // A later attempt, such as a reconnect, tries again.
    parts.synth->opens = true;
    EXPECT_TRUE(parts.backend->openOutput(0));
    EXPECT_EQ(parts.synth->openCalls, 2);
}
