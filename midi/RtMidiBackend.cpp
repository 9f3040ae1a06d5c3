/*
 * Lists, opens and drives MIDI ports through RtMidi, using one input and one output client that
 * are created together on first need and dropped together. Listing and opening start with
 * ensureConnected, which keeps the present clients or builds new ones once the JACK server has
 * gone. A listing is stored, and opening takes an index into it and finds that port again by name.
 * Messages arrive on the driver's thread and reach the handler only while an atomic flag is set; a
 * count of running callbacks lets closing wait for the last one. RtMidi's errors land in one sink
 * per direction, where open, close and send look for them afterwards.
 */
#include "midi/RtMidiBackend.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <RtMidi.h>
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace notara::midi {

namespace {

enum class Api { None, Alsa, Jack };

const char* const InputPortName = "MIDI in";
const char* const OutputPortName = "MIDI out";

// With an error callback installed RtMidi reports instead of throwing, and
// keeps quiet on stderr; each call is checked afterwards. Warnings (which
// may come from the driver's thread) are not failures and are not kept.
struct ErrorSink {
    bool failed = false;
    std::string text;

    void reset()
    {
        failed = false;
        text.clear();
    }

    // Turns a recorded error into an exception on the caller's side of the RtMidi call. It reports
    // whatever is in the sink, so reset() has to come before the call being checked.
    void throwIfFailed() const
    {
        if (failed)
            throw std::runtime_error(text);
    }
};

void recordError(RtMidiError::Type type, const std::string& text, void* user)
{
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING)
        return;
    // The sink is the one registered with the client in prepareClients. A second error overwrites
    // the first, so the text is that of the latest failure.
    auto* sink = static_cast<ErrorSink*>(user);
    sink->failed = true;
    sink->text = text;
}

void quietJack(const char*)
{
}

// NOLINTNEXTLINE(cert-dcl50-cpp): alsa-lib's error handler type is C-variadic
void quietAlsa(const char*, int, const char*, int, const char*, ...)
{
}

// libjack and alsa-lib print every failed connection attempt; with no
// service running that would be a paragraph at each device listing.
void silenceLibraries()
{
    // The handlers are global to each library, so one installation serves all backends in the
    // process.
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
        snd_lib_error_set_handler(quietAlsa);
    });
}

struct Port {
    // RtMidi's own port number, which differs from the position in the list once one of our ports
    // has been skipped.
    unsigned number = 0;
    std::string name;
};

} // namespace

struct RtMidiBackend::Impl {
    explicit Impl(std::string name)
        : clientName(std::move(name))
    {
    }

    std::string clientName;
    Api api = Api::None;
    // Survives dropClients, so a failed ALSA attempt is not repeated for the life of this object.
    bool alsaFailed = false;

    // The clients hold pointers to these sinks. Declared before in and out, they are destroyed
    // after them.
    ErrorSink inErrors;
    ErrorSink outErrors;
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;

    // A port-less JACK client that only hears the server go away: RtMidi's
    // JACK output spins forever once nobody drains its buffer.
    jack_client_t* watch = nullptr;
    // Set from JACK's thread and acted on at the next ensureConnected or sendOutput; the callback
    // itself must not tear down the clients.
    std::atomic<bool> serverGone{false};

    std::vector<Port> inputs;
    std::vector<Port> outputs;

    MessageHandler handler;
    std::atomic<bool> delivering{false};
    std::atomic<int> inCallback{0};
    std::chrono::steady_clock::time_point openedAt;
    bool inputOpen = false;
    bool outputOpen = false;

    static void onMessage(double, std::vector<unsigned char>* message, void* user);
    static void onJackShutdown(void* user);

    bool ensureConnected();
    bool connectAlsa();
    bool connectJack();
    void prepareClients();
    void dropClients();
    void stopDelivery();

    // Tests for a prefix: rfind with position 0 can match only at the start. With the client name
    // "Notara", a port "Notara:MIDI out" is left out.
    bool isOwnPort(const std::string& name) const { return name.rfind(clientName, 0) == 0; }
    std::vector<Port> listPorts(RtMidi& midi) const;
    static std::optional<unsigned> resolve(RtMidi& midi, const std::vector<Port>& ports, int index);
};

void RtMidiBackend::Impl::onMessage(double, std::vector<unsigned char>* message, void* user)
{
    auto* d = static_cast<Impl*>(user);
    // Counted before the flag is read; see stopDelivery.
    d->inCallback.fetch_add(1);
    if (d->delivering.load() && message != nullptr && !message->empty()) {
        // Safe to read without a lock because openedAt and handler change only while delivering is
        // false and no callback is counted.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - d->openedAt).count();
        try {
            d->handler(std::span<const std::uint8_t>(message->data(), message->size()), seconds);
        } catch (...) {
            // Nothing may unwind into the driver's thread.
        }
    }
    d->inCallback.fetch_sub(1);
}

void RtMidiBackend::Impl::onJackShutdown(void* user)
{
    static_cast<Impl*>(user)->serverGone.store(true);
}

void RtMidiBackend::Impl::stopDelivery()
{
    // The flag is cleared before the count is read, and onMessage counts itself before reading the
    // flag. So a callback either sees the flag cleared or is seen here and waited for. Calling
    // this from inside the handler would wait forever on the handler's own count.
    delivering.store(false);
    while (inCallback.load() != 0)
        std::this_thread::yield();
}

bool RtMidiBackend::Impl::ensureConnected()
{
    if (serverGone.load())
        dropClients();
    // Both or neither: each connect function resets both clients when the second one fails.
    if (in && out)
        return true;
    dropClients();
    silenceLibraries();

    // Any value other than these two, or none, leads to the automatic choice. A forced service has
    // no fallback to the other one.
    const QByteArray forced = qgetenv("NOTARA_MIDI_API").trimmed().toLower();
    if (forced == "alsa")
        return connectAlsa();
    if (forced == "jack")
        return connectJack();
    // Without the sequencer device RtMidi would only print its failure.
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq")) && connectAlsa())
        return true;
    return connectJack();
}

bool RtMidiBackend::Impl::connectAlsa()
{
    // The sequencer does not come and go; one failure is enough.
    if (alsaFailed)
        return false;
    try {
        in = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName);
        out = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, clientName);
    } catch (const std::exception&) {
        // The input client may already exist when the output one throws; both go, so that
        // ensureConnected does not meet half a pair.
        in.reset();
        out.reset();
        alsaFailed = true;
        return false;
    }
    prepareClients();
    api = Api::Alsa;
    return true;
}

bool RtMidiBackend::Impl::connectJack()
{
    // Asked first, quietly: RtMidi's own attempt warns on stderr when no
    // server runs, and this is retried at every listing.
    jack_status_t status{};
    watch = jack_client_open((clientName + " watch").c_str(), JackNoStartServer, &status);
    if (watch == nullptr)
        return false;
    // Cleared before the callback is registered, so a shutdown reported right afterwards is not
    // wiped out.
    serverGone.store(false);
    jack_on_shutdown(watch, &Impl::onJackShutdown, this);
    try {
        in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, clientName);
        out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, clientName);
    } catch (const std::exception&) {
        dropClients();
        return false;
    }
    prepareClients();
    api = Api::Jack;
    return true;
}

void RtMidiBackend::Impl::prepareClients()
{
    in->setErrorCallback(&recordError, &inErrors);
    out->setErrorCallback(&recordError, &outErrors);
    // Sysex and time code are passed on. RtMidi's time flag would drop time
    // code (F1) with the clock; the port's queue drops clock and sensing.
    in->ignoreTypes(false, false, true);
    // Set before any port is opened, so messages go to onMessage from the first one and not into
    // RtMidi's own queue.
    in->setCallback(&Impl::onMessage, this);
}

void RtMidiBackend::Impl::dropClients()
{
    // Comes first, since the handler is cleared below and must not be running then.
    stopDelivery();
    in.reset();
    out.reset();
    if (watch != nullptr) {
        jack_client_close(watch);
        watch = nullptr;
    }
    // Reset only after the watching client is closed, when it can no longer report a shutdown.
    serverGone.store(false);
    handler = nullptr;
    inputOpen = false;
    outputOpen = false;
    inputs.clear();
    outputs.clear();
    api = Api::None;
}

// Keeps RtMidi's number beside each name. With ports 0 "A", 1 our own and 2 "B", the list is {0,
// A}, {2, B}, and list index 1 stands for port 2.
std::vector<Port> RtMidiBackend::Impl::listPorts(RtMidi& midi) const
{
    std::vector<Port> ports;
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = midi.getPortName(i);
        if (!name.empty() && !isOwnPort(name))
            ports.push_back({i, std::move(name)});
    }
    return ports;
}

// Port numbers shift when devices come and go between listing and opening;
// the name is what the user chose.
std::optional<unsigned> RtMidiBackend::Impl::resolve(RtMidi& midi, const std::vector<Port>& ports, int index)
{
    if (index < 0 || index >= static_cast<int>(ports.size()))
        return std::nullopt;
    const Port& port = ports[static_cast<std::size_t>(index)];
    const unsigned count = midi.getPortCount();
    // The old number is tried first, which keeps the right one of two devices with equal names as
    // long as nothing has moved. Otherwise the first port of that name is taken.
    if (port.number < count && midi.getPortName(port.number) == port.name)
        return port.number;
    for (unsigned i = 0; i < count; ++i) {
        if (midi.getPortName(i) == port.name)
            return i;
    }
    return std::nullopt;
}

RtMidiBackend::RtMidiBackend(std::string clientName)
    : d(std::make_unique<Impl>(std::move(clientName)))
{
}

RtMidiBackend::~RtMidiBackend()
{
    // Has to happen before the members go: the handler, the flag and the counter are declared
    // after the clients, so they would be destroyed while callbacks could still use them.
    d->dropClients();
}

void RtMidiBackend::prepare()
{
    d->ensureConnected();
}

QStringList RtMidiBackend::inputNames()
{
    QStringList names;
    if (!d->ensureConnected())
        return names;
    // Stored because the index given to openInput refers to this list.
    d->inputs = d->listPorts(*d->in);
    for (const Port& port : d->inputs)
        names << QString::fromStdString(port.name);
    return names;
}

QStringList RtMidiBackend::outputNames()
{
    QStringList names;
    if (!d->ensureConnected())
        return names;
    d->outputs = d->listPorts(*d->out);
    for (const Port& port : d->outputs)
        names << QString::fromStdString(port.name);
    return names;
}

QString RtMidiBackend::mapperName()
{
    return QStringLiteral("MIDI Mapper");
}

bool RtMidiBackend::openInput(int index, MessageHandler handler)
{
    try {
        if (!d->ensureConnected())
            return false;
        // Nothing was listed yet, or a reconnect emptied the list; the index then counts in a
        // fresh listing.
        if (d->inputs.empty())
            d->inputs = d->listPorts(*d->in);
        const std::optional<unsigned> number = Impl::resolve(*d->in, d->inputs, index);
        if (!number)
            return false;
        // Only now is the old input closed, so an index that no longer resolves leaves it open and
        // delivering.
        if (d->inputOpen) {
            d->stopDelivery();
            d->in->closePort();
            d->inputOpen = false;
        }
        d->handler = std::move(handler);
        d->openedAt = std::chrono::steady_clock::now();
        // Also discards any error from closing the previous port, which does not count against the
        // new one.
        d->inErrors.reset();
        d->in->openPort(*number, InputPortName);
        if (d->inErrors.failed) {
            d->in->closePort();
            d->handler = nullptr;
            return false;
        }
        d->inputOpen = true;
        // Last, once handler, start time and port are in place; messages arriving earlier are
        // dropped by onMessage.
        d->delivering.store(true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void RtMidiBackend::closeInput()
{
    d->stopDelivery();
    if (!d->inputOpen)
        return;
    // The state is settled before closePort, so an exception below still leaves the input closed
    // with no handler.
    d->inputOpen = false;
    d->handler = nullptr;
    if (!d->in)
        return;
    d->inErrors.reset();
    d->in->closePort();
    d->inErrors.throwIfFailed();
}

bool RtMidiBackend::openOutput(int index)
{
    try {
        if (!d->ensureConnected())
            return false;
        if (d->outputs.empty())
            d->outputs = d->listPorts(*d->out);
        // Index -1 asks for the default device and becomes the first listed output; other negative
        // values fail in resolve.
        const std::optional<unsigned> number = Impl::resolve(*d->out, d->outputs, index == -1 ? 0 : index);
        if (!number)
            return false;
        if (d->outputOpen) {
            d->out->closePort();
            d->outputOpen = false;
        }
        d->outErrors.reset();
        d->out->openPort(*number, OutputPortName);
        if (d->outErrors.failed) {
            d->out->closePort();
            return false;
        }
        d->outputOpen = true;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void RtMidiBackend::closeOutput()
{
    if (!d->outputOpen)
        return;
    if (!d->out) {
        d->outputOpen = false;
        return;
    }
    d->outErrors.reset();
    d->out->closePort();
    d->outErrors.throwIfFailed();
    d->outputOpen = false;
}

void RtMidiBackend::sendOutput(std::span<const std::uint8_t> message)
{
    // Checked before RtMidi is called, as a JACK send with no server would not return. The texts
    // are marked for translation and thrown untranslated.
    if (d->serverGone.load())
        throw std::runtime_error(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The JACK server has stopped."));
    if (!d->outputOpen || !d->out)
        throw std::runtime_error(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The MIDI output port is not open."));
    if (message.empty())
        return;
    d->outErrors.reset();
    d->out->sendMessage(message.data(), message.size());
    d->outErrors.throwIfFailed();
}

QString RtMidiBackend::apiName()
{
    if (!d->ensureConnected())
        return {};
    // ensureConnected succeeded, so api is one of the two and never None.
    return d->api == Api::Alsa ? QStringLiteral("alsa") : QStringLiteral("jack");
}

} // namespace notara::midi
