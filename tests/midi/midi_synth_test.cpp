// The built-in synthesizer on real FluidSynth with its file driver: no sound
// card needed, and the rendered samples can be read back.

#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/SynthOutput.h"
#include "midi/SystemMidiBackend.h"

#include "MidiTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace notara::midi;
using notara::testing::ScopedEnv;
using notara::testing::waitUntil;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

namespace {

const char* const Font = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Gives each test its own folder and points the synthesizer at the font, the file driver and an
// output file in that folder through environment variables. It can also hold back font loading, so
// a test can act while the synthesizer is open but has no font yet.
class MidiSynth : public ::testing::Test {
protected:
    // A skip in SetUp() keeps the test body from running, so a machine without the font reports
    // skipped tests, not failures.
    void SetUp() override
    {
        if (!QFile::exists(QString::fromLatin1(Font)))
            GTEST_SKIP() << "TimGM6mb is not installed (" << Font << ")";
        ASSERT_TRUE(folder.isValid());
    }

    QString audioFile() const { return folder.filePath(QStringLiteral("synth.raw")); }

    // A synthesizer whose font waits for release() before loading.
    SynthOutput::Options heldOptions()
    {
        SynthOutput::Options options;
        options.soundFont = QString::fromLatin1(Font);
        options.audioDriver = QStringLiteral("file");
        // The callback blocks the loading until release() is called. open() must return in the
        // meantime, so loading cannot run inside it. A promise hands out its future once, so these
        // options serve a single font load.
        options.beforeFontLoad = [this] { released.get_future().wait(); };
        return options;
    }
    void release()
    {
        // A test releases by hand and the guard releases again on exit. A second set_value() would
        // throw, here from a destructor, so the flag turns later calls into nothing.
        if (!releasedOnce) {
            releasedOnce = true;
            released.set_value();
        }
    }
    // Declared after the synthesizer, so a failed assertion cannot leave its
    // destructor waiting for a font that never starts loading.
    struct ReleaseOnExit {
        MidiSynth& test;
        ~ReleaseOnExit() { test.release(); }
    };

    // Has to stay above fileName, whose initializer calls audioFile() and so needs a constructed
    // folder. Members are built in declaration order.
    QTemporaryDir folder;
    ScopedEnv soundFont{"NOTARA_SOUNDFONT", Font};
    ScopedEnv driver{"NOTARA_AUDIO_DRIVER", "file"};
    ScopedEnv fileName{"NOTARA_AUDIO_FILE", QFile::encodeName(audioFile())};
    std::promise<void> released;
    bool releasedOnce = false;
};

// Tells whether the raw file holds a 16-bit sample other than zero. A file that cannot be opened
// yet counts as silent, so the function can be polled while the driver is still writing. Halving
// the size drops an odd last byte, which would be half a sample.
bool hasSound(const QString& rawFile)
{
    QFile file(rawFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
        if (samples[i] != 0)
            return true;
    }
    return false;
}

} // namespace

TEST_F(MidiSynth, OpensWithTheFileDriverAndSounds)
{
    SynthOutput synth;
    ASSERT_TRUE(synth.open());
    EXPECT_TRUE(synth.isOpen());
    EXPECT_EQ(synth.audioDriver(), QStringLiteral("file"));
    ASSERT_TRUE(synth.waitForFont(10s));
    synth.send(Bytes{0xC0, 0x00});
    synth.send(Bytes{0x90, 0x3C, 0x7F});
    EXPECT_GT(synth.activeVoices(), 0);
    // The voice is active at once, but its samples reach the file later from the audio driver, so
    // the file is polled and not read just once.
    EXPECT_TRUE(waitUntil([&] { return hasSound(audioFile()); }));
    synth.close();
    EXPECT_FALSE(synth.isOpen());
    // A closed synthesizer throws on send, unlike one still waiting for its font, which keeps the
    // message.
    EXPECT_THROW(synth.send(Bytes{0x90, 0x3C, 0x7F}), std::runtime_error);
}

TEST_F(MidiSynth, ASustainedRunKeepsEveryVoice)
{
    SynthOutput synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitForFont(10s));
    synth.send(Bytes{0xB0, 64, 127});
    // Two hands' worth at a time, more notes than the synthesizer first has
    // voices for; with the pedal down none of them ends.
    constexpr int Notes = 150;
    for (int i = 0; i < Notes; ++i) {
        // Each pair of channel and key occurs once, so no note strikes an earlier one again. Keys
        // repeat after 75 steps, and 75 is odd, so the channel has changed by then: i = 0 gives
        // key 30 on channel 0, i = 75 gives key 30 on channel 1.
        synth.send(Bytes{std::uint8_t(0x90 | (i % 2)), std::uint8_t(30 + i % 75), 100});
        if (i % 10 == 9)
            std::this_thread::sleep_for(10ms);
    }
    // A lower bound, since one note may use more than one voice.
    EXPECT_GE(synth.activeVoices(), Notes);
}

TEST_F(MidiSynth, MessagesSentBeforeTheFontArePlayedWhenItIsIn)
{
    SynthOutput synth(heldOptions());
    ReleaseOnExit guard{*this};
    ASSERT_TRUE(synth.open());
    synth.send(Bytes{0xC0, 19}); // church organ
    synth.send(Bytes{0x90, 0x3C, 0x7F});
    // The note is held back, not played silently, so no voice exists until the font is in.
    EXPECT_EQ(synth.activeVoices(), 0);
    release();
    ASSERT_TRUE(synth.waitForFont(10s));
    // The program change was sent before the note and must be replayed first, or the note would
    // sound with the wrong instrument.
    EXPECT_EQ(synth.program(0), 19);
    EXPECT_GT(synth.activeVoices(), 0);
}

// The waiting list is bounded and drops from its old end. Two program changes and PendingLimit - 1
// controllers make PendingLimit + 1 messages, one too many, so just the first is lost. Channel 1
// then keeps program 0 while channel 2 gets 7. The controllers go to channel 0 and disturb
// neither.
TEST_F(MidiSynth, OnlyTheLatestMessagesWaitForTheFont)
{
    SynthOutput synth(heldOptions());
    ReleaseOnExit guard{*this};
    ASSERT_TRUE(synth.open());
    synth.send(Bytes{0xC1, 5}); // the oldest: pushed out
    synth.send(Bytes{0xC2, 7});
    for (int i = 0; i < SynthOutput::PendingLimit - 1; ++i)
        synth.send(Bytes{0xB0, 0x07, 0x64});
    release();
    ASSERT_TRUE(synth.waitForFont(10s));
    EXPECT_EQ(synth.program(1), 0);
    EXPECT_EQ(synth.program(2), 7);
}

TEST_F(MidiSynth, IgnoresBytesThatMeanNothingToASynthesizer)
{
    SynthOutput synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitForFont(10s));
    // Covers an empty message, data without a status, messages cut short, a data byte with the
    // high bit set, and system messages without content. They must be ignored without an
    // exception, because the port above may pass on whatever a file or device contains.
    const std::vector<Bytes> junk = {
        {}, {0x3C}, {0x90}, {0x90, 0x3C}, {0x90, 0x80, 0x10}, {0xC0}, {0xE0, 0x00},
        {0xF0}, {0xF0, 0xF7}, {0xF0, 0x01}, {0xF4}, {0xF7}, {0xF8}, {0xFE},
        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, // GM on: understood, sounds nothing
    };
    for (const Bytes& message : junk)
        EXPECT_NO_THROW(synth.send(message));
    EXPECT_EQ(synth.activeVoices(), 0);
    synth.send(Bytes{0x99, 0x24, 0x7F}); // a drum on channel 10 still plays
    EXPECT_GT(synth.activeVoices(), 0);
}

TEST_F(MidiSynth, RefusesWithoutAUsableFontOrDriver)
{
    const QString notAFont = folder.filePath(QStringLiteral("notes.sf2"));
    {
        // The inner block closes the file before the synthesizer looks at it, so the text is on
        // disk by then.
        QFile file(notAFont);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF but not a sound font");
    }
    struct Case {
        const char* name;
        QByteArray font;
        QByteArray driver;
        QByteArray jackServer;
    };
    // The process id makes it unlikely that a running server happens to have this name.
    const QByteArray absentServer = "notara-absent-" + QByteArray::number(QCoreApplication::applicationPid());
    const Case cases[] = {
        {"missing font", "/nonexistent", "file", {}},
        {"not a sound font", QFile::encodeName(notAFont), "file", {}},
        {"unknown driver", Font, "nonesuch", {}},
        {"jack without a server", Font, "jack", absentServer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the synthesizer is constructed and opened, so it meets this row's values in
        // place of the fixture's.
        ScopedEnv font("NOTARA_SOUNDFONT", c.font);
        ScopedEnv driver("NOTARA_AUDIO_DRIVER", c.driver);
        ScopedEnv server("JACK_DEFAULT_SERVER", c.jackServer.isEmpty() ? qgetenv("JACK_DEFAULT_SERVER") : c.jackServer);
        SynthOutput synth;
        EXPECT_FALSE(synth.open());
        EXPECT_FALSE(synth.isOpen());
        EXPECT_THROW(synth.send(Bytes{0x90, 0x3C, 0x7F}), std::runtime_error);
    }
}

TEST_F(MidiSynth, SystemBackendSoundsThroughTheSynthWithNothingElseInstalled)
{
    // No MIDI service at all: only the built-in synthesizer is there.
    ScopedEnv api("NOTARA_MIDI_API", "jack");
    ScopedEnv server("JACK_DEFAULT_SERVER", "notara-absent-" + QByteArray::number(QCoreApplication::applicationPid()));
    SystemMidiBackend backend;
    // With no MIDI service reachable, the list still offers the built-in synthesizer, so there is
    // an output to open.
    EXPECT_EQ(backend.outputNames(), QStringList{SystemMidiBackend::synthName()});
    EXPECT_TRUE(backend.inputNames().isEmpty());
    MidiOutputPort output(backend);
    output.setDeviceId(MidiOutputPort::MidiMapper);
    ASSERT_TRUE(output.open());
    // Sent without waiting for the font, as an application would. A note that comes too early is
    // kept and sounds once the font is loaded.
    output.sendShort(0x90, 0x3C, 0x7F);
    EXPECT_TRUE(waitUntil([&] { return hasSound(audioFile()); }));
    output.close();
    EXPECT_FALSE(output.isOpen());
}

TEST_F(MidiSynth, ACutSystemExclusiveMessageChangesNothing)
{
    SynthOutput synth;
    ASSERT_TRUE(synth.open());
    ASSERT_TRUE(synth.waitForFont(10s));
    // Program 19 serves as a marker: it differs from the 0 that a reset leaves, so the checks
    // below can tell whether the reset took place.
    synth.send(Bytes{0xC0, 19});
    ASSERT_EQ(synth.program(0), 19);
    // "GM system on" resets every channel's program, but only when whole.
    synth.send(Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01});
    EXPECT_EQ(synth.program(0), 19);
    synth.send(Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    EXPECT_EQ(synth.program(0), 0);
}
