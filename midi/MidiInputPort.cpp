#include "midi/MidiInputPort.h"

#include "midi/MidiBackend.h"
#include "midi/MidiEventQueue.h"
#include "midi/PortSupport.h"

#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <thread>

namespace notara::midi {

using port::firstDeviceName;
using port::textOf;
using port::translatedText;

namespace {

std::int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct MidiInputPort::DriverSide {
    DriverSide()
        : queue(Capacity, SysexBufferCount, SysexBufferSize)
    {
    }

    MidiEventQueue queue;
    // Set between Start and Close; the port is only dereferenced while set.
    std::atomic<bool> accepting{false};
    std::atomic<int> inHandler{0};
    std::atomic<bool> notificationPending{false};
    std::atomic<std::int64_t> startedAt{0};
    MidiInputPort* port = nullptr;
};

MidiInputPort::MidiInputPort(MidiBackend& backend, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_driver(std::make_shared<DriverSide>())
{
    // The device list is not asked for here: reaching the MIDI service can
    // take long, and the window is built before it is needed.
    m_driver->port = this;
}

QString MidiInputPort::productName() const
{
    if (!m_nameKnown) {
        m_nameKnown = true;
        m_productName = firstDeviceName([this] { return m_backend.inputNames(); });
    }
    return m_productName;
}

MidiInputPort::~MidiInputPort()
{
    if (!m_open)
        return;
    stopDelivery();
    try {
        m_backend.closeInput();
    } catch (...) {
        // Nothing to tell from a destructor; the driver side outlives us.
    }
}

int MidiInputPort::deviceCount() const
{
    try {
        return static_cast<int>(m_backend.inputNames().size());
    } catch (...) {
        return 0;
    }
}

void MidiInputPort::setDeviceId(int id)
{
    if (m_open)
        throw MidiInputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Change to DeviceID while device was open")));
    const QStringList names = m_backend.inputNames();
    if (id < 0 || id >= names.size())
        throw MidiInputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Invalid device ID")));
    m_deviceId = id;
    m_productName = names[id];
    m_nameKnown = true;
}

void MidiInputPort::setProductName(const QString& name)
{
    if (m_open)
        throw MidiInputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Change to ProductName while device was open")));
    const QStringList names = m_backend.inputNames();
    const int id = static_cast<int>(names.indexOf(name));
    if (id < 0)
        throw MidiInputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "MIDI Input Device %1 not installed ")).arg(name));
    m_deviceId = id;
    m_productName = names[id];
    m_nameKnown = true;
}

void MidiInputPort::open()
{
    if (m_open)
        return;
    m_driver->accepting.store(false);
    m_driver->queue.clear();

    std::shared_ptr<DriverSide> driver = m_driver;
    auto handler = [driver](std::span<const std::uint8_t> message, double) {
        // Counted before the flag is read, so stopDelivery either sees this
        // call in flight or this call sees the flag down.
        driver->inHandler.fetch_add(1);
        if (driver->accepting.load()) {
            // The port keeps its own clock: backends disagree on what their
            // time stamps count from, and RtMidi's are deltas.
            const std::int64_t elapsed = steadyNanoseconds() - driver->startedAt.load(std::memory_order_relaxed);
            const auto ms = static_cast<std::uint32_t>(std::max<std::int64_t>(elapsed, 0) / 1'000'000);
            driver->queue.append(message, ms);
            if (!driver->queue.empty() && !driver->notificationPending.exchange(true))
                driver->port->notifyWindowThread();
        }
        driver->inHandler.fetch_sub(1);
    };

    bool opened = false;
    try {
        opened = m_backend.openInput(m_deviceId, std::move(handler));
    } catch (...) {
        opened = false;
    }
    m_open = opened;
    m_started = false;
}

void MidiInputPort::start()
{
    if (!m_open || m_started)
        return;
    m_driver->startedAt.store(steadyNanoseconds(), std::memory_order_relaxed);
    m_driver->accepting.store(true);
    m_started = true;
}

void MidiInputPort::close()
{
    if (!m_open)
        return;
    stopDelivery();
    try {
        m_backend.closeInput();
    } catch (const std::exception& e) {
        if (m_started)
            m_driver->accepting.store(true);
        throw MidiInputError(textOf(e));
    }
    m_open = false;
    m_started = false;
    m_driver->queue.clear();
}

void MidiInputPort::stopDelivery()
{
    m_driver->accepting.store(false);
    // A handler already past the flag only appends and posts; wait it out so
    // nothing lands after the queue is cleared.
    while (m_driver->inHandler.load() != 0)
        std::this_thread::yield();
}

int MidiInputPort::messageCount() const
{
    return m_open ? m_driver->queue.size() : 0;
}

std::unique_ptr<MidiEvent> MidiInputPort::takeEvent()
{
    if (!m_open)
        return nullptr;
    return m_driver->queue.take();
}

void MidiInputPort::notifyWindowThread()
{
    QMetaObject::invokeMethod(this, [this] { deliverQueuedEvents(); }, Qt::QueuedConnection);
}

void MidiInputPort::deliverQueuedEvents()
{
    // Lowered before looking, so an event queued from here on posts anew.
    m_driver->notificationPending.store(false);
    if (!m_open || m_driver->queue.empty())
        return;
    emit messagesWaiting();
}

} // namespace notara::midi
