// The RtMidi backend and the built-in synthesizer on a real JACK server: a
// private one on the dummy driver, with JACK's own tools as the devices.

#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/RtMidiBackend.h"
#include "midi/SynthOutput.h"
#include "midi/SystemMidiBackend.h"

#include "MidiTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <RtMidi.h>

#include <gtest/gtest.h>

#include <memory>

using namespace notara::midi;
using notara::testing::ScopedEnv;
using notara::testing::waitUntil;
using namespace std::chrono_literals;

namespace {

const QString DumpClient = QStringLiteral("Microsoft GS Wavetable Synth");
// JACK's full port names have the form client:port. The tool is given DumpClient as its client
// name, so this is what the server lists.
const QString DumpPort = DumpClient + QStringLiteral(":input");
// The lower case matters: the searches for Notara's own ports are case-sensitive and look for a
// capital N, so the helper clients are not taken for them.
const QString SequencerPort = QStringLiteral("notara-seq:out");

bool haveTool(const char* name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Every process here is ours, stopped by its own handle.
void stop(QProcess& process)
{
    // Makes a repeated call harmless, as when stopNow is followed by the destructor. A running
    // process gets three seconds to end on request, then is killed and waited for up to three
    // more.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

QStringList jackPorts(const QStringList& arguments = {})
{
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), arguments);
    // A tool that is missing, hangs or reports an error gives an empty list, just like a server
    // without ports. JackServer::start relies on this while it polls a server that is not ready
    // yet.
    if (!lsp.waitForFinished(5000) || lsp.exitCode() != 0) {
        stop(lsp);
        return {};
    }
    return QString::fromLocal8Bit(lsp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// From `jack_lsp -c`: the ports wired to ports whose names start with prefix.
QStringList connectionsOf(const QString& prefix)
{
    QStringList connected;
    // A line without indentation names a port, and the indented lines below it name its
    // connections. With prefix "Notara", a port line "Notara:left" followed by an indented
    // "system:playback_1" adds "system:playback_1"; the next port line decides anew. A port wired
    // to several matching ports appears once for each.
    bool inside = false;
    for (const QString& line : jackPorts({QStringLiteral("-c")})) {
        if (!line.startsWith(QLatin1Char(' ')))
            inside = line.startsWith(prefix);
        else if (inside)
            connected << line.trimmed();
    }
    return connected;
}

bool anyStartsWith(const QStringList& names, const QString& prefix)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(prefix); });
}

// jackd on the dummy driver under a name of its own; JACK_DEFAULT_SERVER
// points every client of this process, and the tools it starts, at it.
// Periods of 1024 frames: on a loaded machine shorter ones make clients miss
// cycles, and the server drops the MIDI a late client wrote.
class JackServer {
public:
    // The process id keeps test runs side by side on servers of their own, and the suffix
    // separates two servers in one run: id 4321 with "-stop" gives notara-test-4321-stop. m_name
    // must stay declared before m_env, whose initializer reads it.
    explicit JackServer(const QString& suffix)
        : m_name(QStringLiteral("notara-test-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix))
        , m_env("JACK_DEFAULT_SERVER", m_name.toLocal8Bit())
    {
    }
    ~JackServer() { stop(m_process); }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // 1024 frames at 48000 a second make a cycle of about 21 ms.
        m_process.start(QStringLiteral("jackd"),
            {QStringLiteral("-n"), m_name, QStringLiteral("-d"), QStringLiteral("dummy"),
             QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("1024")});
        if (!m_process.waitForStarted(5000))
            return false;
        // A started process is not yet a usable server, so this polls until ports are listed. It
        // also stops polling when jackd exits early, which makes the wait succeed as well; the
        // second look at the state turns that case into a failure.
        return waitUntil([&] { return m_process.state() != QProcess::Running || !jackPorts().isEmpty(); })
            && m_process.state() == QProcess::Running;
    }
    void stopNow() { stop(m_process); }

private:
    QString m_name;
    ScopedEnv m_env;
    QProcess m_process;
};

// A JACK tool whose standard output is collected as it comes.
class Tool {
public:
    Tool(const QString& program, const QStringList& arguments)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
        m_process.waitForStarted(5000);
    }
    ~Tool() { stop(m_process); }

    QString output()
    {
        // Waits up to 10 ms for new text, then returns everything collected so far, so a line that
        // arrives in two reads is still found whole. Earlier text stays in the result, so a test
        // must look for a different message each time or it would match an old one.
        m_process.waitForReadyRead(10);
        m_output += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        return m_output;
    }

private:
    QProcess m_process;
    QString m_output;
};

// The tests share one server, started once for the suite. A null server means the tools are
// missing and skips the test; a server with started false fails it, so a broken start is not
// mistaken for a missing installation.
class MidiJack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!haveTool("jackd") || !haveTool("jack_lsp"))
            return;
        server = new JackServer(QString());
        started = server->start();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (server == nullptr)
            GTEST_SKIP() << "jackd or jack_lsp is not installed; the real-JACK tests need jackd2";
        ASSERT_TRUE(started) << "jackd -d dummy did not start";
    }

    static inline JackServer* server = nullptr;
    static inline bool started = false;
    // Being a fixture member, it is set before the test body runs and so before any RtMidiBackend
    // is built there.
    ScopedEnv api{"NOTARA_MIDI_API", "jack"};
};

// Notara's input port listening on a JACK port, keeping every event that
// reaches the window thread.
struct ListeningInput {
    explicit ListeningInput(const QString& port)
    {
        // Connected before open and start, so the first signal already finds its handler. The
        // handler takes events until none is left, so one signal may stand for several messages.
        QObject::connect(&input, &MidiInputPort::messagesWaiting, [this] {
            while (auto event = input.takeEvent())
                events.push_back(*event);
        });
        input.setProductName(port);
        input.open();
        // A failed open is left for the test to report: the tests assert isOpen on the input
        // themselves.
        if (input.isOpen())
            input.start();
    }
    RtMidiBackend backend;
    MidiInputPort input{backend};
    std::vector<MidiEvent> events;
};

} // namespace

TEST_F(MidiJack, OutputReachesAJackClientAndNotarasOwnPortsStayUnlisted)
{
    Tool dump(QStringLiteral("jack_midi_dump"), {DumpClient});
    ASSERT_TRUE(waitUntil([] { return jackPorts().contains(DumpPort); }));

    RtMidiBackend backend;
    EXPECT_EQ(backend.apiName(), QStringLiteral("jack"));
    MidiOutputPort output(backend);
    EXPECT_TRUE(backend.outputNames().contains(DumpPort));
    output.setProductName(DumpPort);
    ASSERT_TRUE(output.open());

    output.sendShort(0x90, 0x3C, 0x7F);
    EXPECT_TRUE(waitUntil([&] { return dump.output().contains(QStringLiteral("90 3c 7f")); })) << dump.output().toStdString();
    output.sendShort(0xC0, 0x05, 0x00);
    EXPECT_TRUE(waitUntil([&] { return dump.output().contains(QStringLiteral("c0 05")); })) << dump.output().toStdString();
    MidiEvent sysex;
    sysex.status = 0xF0;
    sysex.sysex = QByteArray("\xF0\x7E\x7F\x09\x01\xF7", 6);
    output.sendEvent(sysex);
    EXPECT_TRUE(waitUntil([&] { return dump.output().contains(QStringLiteral("f0 7e 7f 09 01 f7")); })) << dump.output().toStdString();

    // Open, Notara has ports on the server, yet lists none of them.
    MidiInputPort input(backend);
    // Shows first that Notara's ports do exist on the server; without that, the two checks for
    // their absence from the backend's lists could pass simply because there was nothing to hide.
    const QStringList all = jackPorts();
    EXPECT_TRUE(anyStartsWith(all, QStringLiteral("Notara"))) << all.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(anyStartsWith(backend.outputNames(), QStringLiteral("Notara")));
    EXPECT_FALSE(anyStartsWith(backend.inputNames(), QStringLiteral("Notara")));

    output.close();
    EXPECT_FALSE(output.isOpen());
    // Sending on a closed port throws instead of silently dropping the message.
    EXPECT_THROW(output.sendShort(0x90, 0x3C, 0x7F), MidiOutputError);
}

TEST_F(MidiJack, InputFromAJackClientArrivesOnTheWindowThread)
{
    if (!haveTool("jack_midiseq"))
        GTEST_SKIP() << "jack_midiseq is not installed";
    // Middle C for 8000 of every 24000 frames, over and over.
    Tool sequencer(QStringLiteral("jack_midiseq"), {QStringLiteral("notara-seq"), QStringLiteral("24000"),
                                                    QStringLiteral("0"), QStringLiteral("60"), QStringLiteral("8000")});
    ASSERT_TRUE(waitUntil([] { return jackPorts().contains(SequencerPort); }));

    ListeningInput listening(SequencerPort);
    RtMidiBackend& backend = listening.backend;
    MidiInputPort& input = listening.input;
    const std::vector<MidiEvent>& events = listening.events;
    ASSERT_TRUE(input.isOpen());
    // Exactly one link: a second one would deliver each note twice.
    EXPECT_TRUE(connectionsOf(SequencerPort).filter(QStringLiteral("Notara")).size() == 1);
    EXPECT_FALSE(anyStartsWith(backend.outputNames(), QStringLiteral("Notara")));
    const auto heard = [&](std::uint8_t status) {
        return std::any_of(events.begin(), events.end(), [&](const MidiEvent& e) {
            return e.status == status && e.data1 == 60;
        });
    };
    // The loop lasts half a second at 48000 frames a second, and the note ends about 167 ms into
    // it. The port may join at any point, so the release can come before the first press; heard
    // therefore asks for each without regard to order.
    EXPECT_TRUE(waitUntil([&] { return heard(0x90) && heard(0x80); }));
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].time, events[i].time);
    input.close();
    EXPECT_FALSE(input.isOpen());
    EXPECT_EQ(input.messageCount(), 0);
}

TEST_F(MidiJack, TimeCodeAndSysexArriveButNotClockOrSensing)
{
    // A keyboard stand-in of our own: RtMidi's output on a port of its own.
    RtMidiOut keys(RtMidi::UNIX_JACK, "notara-keys");
    keys.openVirtualPort("out");
    const QString keysPort = QStringLiteral("notara-keys:out");
    ASSERT_TRUE(waitUntil([&] { return jackPorts().contains(keysPort); }));

    ListeningInput listening(keysPort);
    MidiInputPort& input = listening.input;
    const std::vector<MidiEvent>& events = listening.events;
    ASSERT_TRUE(input.isOpen());
    // The source must be wired to Notara before anything is sent, since a message written to an
    // unconnected port reaches nobody.
    ASSERT_TRUE(waitUntil([&] { return !connectionsOf(keysPort).filter(QStringLiteral("Notara")).isEmpty(); }));

    // The Note On comes last as an end marker: messages keep their order, so once it has arrived
    // the earlier ones have either arrived or been dropped. Clock and sensing sit between two
    // messages that must be kept, so a leak would show up in the middle of the text.
    const std::vector<std::vector<unsigned char>> sent = {
        {0xF1, 0x25}, {0xF8}, {0xFE}, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {0xF1, 0x31}, {0x90, 0x3C, 0x7F}};
    for (const auto& message : sent)
        keys.sendMessage(&message);
    ASSERT_TRUE(waitUntil([&] { return !events.empty() && events.back().status == 0x90; }));
    QStringList heard;
    for (const MidiEvent& e : events) {
        // Short events show only status and first data byte, so 90 3C 7F becomes "90 3c"; sysex is
        // written out in full.
        heard << (e.sysex.isEmpty() ? QStringLiteral("%1 %2").arg(e.status, 2, 16, QLatin1Char('0')).arg(e.data1, 2, 16, QLatin1Char('0'))
                                    : QString::fromLatin1(e.sysex.toHex(' ')));
    }
    EXPECT_EQ(heard.join(QLatin1Char('|')).toStdString(), "f1 25|f0 7e 7f 09 01 f7|f1 31|90 3c");
    input.close();
}

TEST_F(MidiJack, SynthPlaysOnTheServerAndRefusesAMissingFont)
{
    {
        // The variable is set before the synth is built, and the inner block limits it, so that
        // the file driver can be chosen afterwards.
        ScopedEnv driver("NOTARA_AUDIO_DRIVER", "jack");
        SynthOutput synth;
        ASSERT_TRUE(synth.open());
        EXPECT_EQ(synth.audioDriver(), QStringLiteral("jack"));
        // The font may still be loading after open returns; the voice check below needs it in
        // place for the note to sound.
        EXPECT_TRUE(synth.waitForFont(10s));
        // Its audio ports exist and are wired to the speakers.
        const QStringList wired = connectionsOf(QStringLiteral("Notara"));
        EXPECT_TRUE(wired.contains(QStringLiteral("system:playback_1"))) << wired.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(wired.contains(QStringLiteral("system:playback_2"))) << wired.join(QLatin1Char(' ')).toStdString();
        synth.send(std::vector<std::uint8_t>{0x90, 0x3C, 0x7F});
        EXPECT_GT(synth.activeVoices(), 0);
        synth.close();
        EXPECT_TRUE(waitUntil([] { return !anyStartsWith(jackPorts(), QStringLiteral("Notara")); }));

        ScopedEnv font("NOTARA_SOUNDFONT", "/nonexistent");
        SynthOutput unsounding;
        EXPECT_FALSE(unsounding.open());
    }
    // The missing font's setting ended with the block above, so this synth finds its usual font
    // again and open succeeds.
    ScopedEnv driver("NOTARA_AUDIO_DRIVER", "file");
    SynthOutput toFile;
    EXPECT_TRUE(toFile.open());
    EXPECT_EQ(toFile.audioDriver(), QStringLiteral("file"));
}

TEST_F(MidiJack, SystemBackendOffersTheSynthFirstThenTheJackPorts)
{
    Tool dump(QStringLiteral("jack_midi_dump"), {DumpClient});
    ASSERT_TRUE(waitUntil([] { return jackPorts().contains(DumpPort); }));
    ScopedEnv driver("NOTARA_AUDIO_DRIVER", "jack");

    SystemMidiBackend backend;
    const QStringList names = backend.outputNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.front(), SystemMidiBackend::synthName());
    EXPECT_TRUE(names.contains(DumpPort));

    MidiOutputPort output(backend);
    output.setProductName(DumpPort);
    ASSERT_TRUE(output.open());
    output.sendShort(0x91, 0x40, 0x50);
    EXPECT_TRUE(waitUntil([&] { return dump.output().contains(QStringLiteral("91 40 50")); })) << dump.output().toStdString();
    output.close();

    // Chosen after closing, the mapper replaces the named port. Only opening and sending without
    // an exception are checked here, not where the note goes.
    output.setDeviceId(MidiOutputPort::MidiMapper);
    ASSERT_TRUE(output.open());
    output.sendShort(0x90, 0x3C, 0x7F);
    output.close();
}

// The server goes away under open ports: sends fail with a clear text
// instead of spinning, listings come back empty, closing still works.
TEST_F(MidiJack, ServerStoppingUnderOpenPortsNeitherCrashesNorHangs)
{
    // A server of its own, so that stopping it leaves the shared one running for the other tests.
    // Declared first, it is destroyed last, after the port, the backend and the tool that used it.
    JackServer own(QStringLiteral("-stop"));
    ASSERT_TRUE(own.start());
    Tool dump(QStringLiteral("jack_midi_dump"), {DumpClient});
    ASSERT_TRUE(waitUntil([] { return jackPorts().contains(DumpPort); }));

    RtMidiBackend backend;
    MidiOutputPort output(backend);
    output.setProductName(DumpPort);
    ASSERT_TRUE(output.open());
    output.sendShort(0x90, 0x3C, 0x7F);

    own.stopNow();
    QString error;
    // Sends may still go through for a moment before the loss of the server is noticed, so the
    // test repeats them until one throws. Only MidiOutputError is caught; any other exception
    // would fail the test.
    EXPECT_TRUE(waitUntil([&] {
        try {
            output.sendShort(0x80, 0x3C, 0x40);
        } catch (const MidiOutputError& e) {
            error = e.message();
            return true;
        }
        return false;
    }));
    EXPECT_EQ(error, QStringLiteral("The JACK server has stopped."));
    EXPECT_TRUE(backend.outputNames().isEmpty());
    EXPECT_NO_THROW(output.close());
    EXPECT_FALSE(output.open());
}

TEST(MidiNoJack, WithoutAnyMidiServiceListsAreEmptyAndOpeningFails)
{
    // Uses TEST and not the fixture, so it runs even where jackd is not installed. The process id
    // makes it a server name that no other run should be using.
    ScopedEnv server("JACK_DEFAULT_SERVER", "notara-absent-" + QByteArray::number(QCoreApplication::applicationPid()));
    std::vector<QByteArray> apis{"jack"};
    // Where a sequencer exists, ALSA rightly lists its devices.
    if (!QFileInfo::exists(QStringLiteral("/dev/snd/seq"))) {
        apis.push_back("alsa");
        apis.push_back("");
    }
    for (const QByteArray& name : apis) {
        SCOPED_TRACE(name.isEmpty() ? "default" : name.constData());
        ScopedEnv api("NOTARA_MIDI_API", name);
        RtMidiBackend backend;
        EXPECT_TRUE(backend.inputNames().isEmpty());
        EXPECT_TRUE(backend.outputNames().isEmpty());
        EXPECT_TRUE(backend.apiName().isEmpty());
        // Opening reports failure by returning false, for index 0 with an empty list as well as
        // for -1, while sending without an open output throws. Closing what was never opened does
        // nothing harmful, so cleanup code needs no check of its own.
        EXPECT_FALSE(backend.openOutput(0));
        EXPECT_FALSE(backend.openOutput(-1));
        EXPECT_FALSE(backend.openInput(0, [](std::span<const std::uint8_t>, double) {}));
        EXPECT_THROW(backend.sendOutput(std::vector<std::uint8_t>{0x90, 0x3C, 0x7F}), std::runtime_error);
        EXPECT_NO_THROW(backend.closeInput());
        EXPECT_NO_THROW(backend.closeOutput());

        MidiOutputPort output(backend);
        EXPECT_FALSE(output.open());
        MidiInputPort input(backend);
        input.open();
        EXPECT_FALSE(input.isOpen());
    }
}
