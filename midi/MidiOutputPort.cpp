/*
 * Selects, opens and closes one MIDI output device through the backend and sends messages to it. A
 * device can be chosen only while the port is closed, by number or by name, and the choice is kept
 * for the next open. sendEvent passes system-exclusive bytes on whole and routes the rest through
 * sendShort, which trims a message to its wire length; both end in send, which turns backend
 * exceptions into MidiOutputError.
 */
#include "midi/MidiOutputPort.h"

#include "midi/MidiBackend.h"
#include "midi/PortSupport.h"

#include <array>

namespace notara::midi {

using port::firstDeviceName;
using port::textOf;
using port::translatedText;

namespace {

// RtMidi drops sends on a closed port without a word, so the port says it
// in words a system would use.
const char* const OutputNotOpenText = QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The MIDI output port is not open.");
const char* const InvalidMessageText = QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The MIDI message is not valid.");

// Bytes a short message occupies on the wire; 0 for a status that cannot
// start one.
int shortMessageLength(std::uint8_t status)
{
    // Values below 0x80 are data bytes, not statuses.
    if (status < 0x80)
        return 0;
    // In a channel message the low four bits are the channel, so 0xC0 to 0xCF share one length.
    // From 0xF0 up those bits tell the message type, so the full status is looked up below.
    switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        break;
    default:
        return 3;
    }
    switch (status) {
    case 0xF0: // sysex has no short form
    case 0xF7:
        return 0;
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    // Here 0xF4 to 0xF6 and 0xF8 to 0xFF count as a status byte alone.
    default:
        return 1;
    }
}

} // namespace

MidiOutputPort::MidiOutputPort(MidiBackend& backend)
    : m_backend(backend)
{
}

QString MidiOutputPort::productName() const
{
    if (!m_nameKnown) {
        // Set before asking, so a failed or empty lookup is not repeated on each call; the name
        // then stays empty until a device is chosen.
        m_nameKnown = true;
        m_productName = firstDeviceName([this] { return m_backend.outputNames(); });
    }
    return m_productName;
}

MidiOutputPort::~MidiOutputPort()
{
    if (!m_open)
        return;
    try {
        m_backend.closeOutput();
    } catch (...) {
    }
}

int MidiOutputPort::deviceCount() const
{
    return static_cast<int>(deviceNames().size());
}

QStringList MidiOutputPort::deviceNames() const
{
    try {
        return m_backend.outputNames();
    } catch (...) {
        return {};
    }
}

void MidiOutputPort::setDeviceId(int id)
{
    if (m_open)
        throw MidiOutputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Change to DeviceID while device was open")));
    // Handled ahead of the range check, which would refuse -1.
    if (id == MidiMapper) {
        m_deviceId = id;
        m_productName = m_backend.mapperName();
        m_nameKnown = true;
        return;
    }
    // Unlike in deviceNames, a backend exception passes to the caller here. The members change
    // only after the check, so a refused number keeps the former choice.
    const QStringList names = m_backend.outputNames();
    if (id < 0 || id >= names.size())
        throw MidiOutputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Invalid device ID")));
    m_deviceId = id;
    m_productName = names[id];
    m_nameKnown = true;
}

void MidiOutputPort::setProductName(const QString& name)
{
    if (m_open)
        throw MidiOutputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "Change to ProductName while device was open")));
    const QString mapper = m_backend.mapperName();
    // The mapper is compared first, so a device with the same name can be chosen only by number.
    if (name == mapper) {
        m_deviceId = MidiMapper;
        m_productName = mapper;
        m_nameKnown = true;
        return;
    }
    const QStringList names = m_backend.outputNames();
    const int id = static_cast<int>(names.indexOf(name));
    if (id < 0)
        throw MidiOutputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "MIDI output Device %1 not installed")).arg(name));
    m_deviceId = id;
    m_productName = names[id];
    m_nameKnown = true;
}

bool MidiOutputPort::open()
{
    if (m_open)
        return true;
    try {
        m_open = m_backend.openOutput(m_deviceId);
    } catch (...) {
        m_open = false;
    }
    return m_open;
}

void MidiOutputPort::close()
{
    if (!m_open)
        return;
    try {
        m_backend.closeOutput();
    } catch (const std::exception& e) {
        // m_open stays true after a failed close, so a later close or the destructor tries again.
        throw MidiOutputError(textOf(e));
    }
    m_open = false;
}

void MidiOutputPort::sendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (!m_open)
        throw MidiOutputError(translatedText(OutputNotOpenText));
    const int length = shortMessageLength(status);
    if (length == 0)
        throw MidiOutputError(translatedText(InvalidMessageText));
    // A data byte with its top bit set would read as a new status and throw
    // the receiver out of step.
    const std::array<std::uint8_t, 3> bytes{status, static_cast<std::uint8_t>(data1 & 0x7F), static_cast<std::uint8_t>(data2 & 0x7F)};
    // Only the bytes the status calls for go out: C0 05 00 is sent as C0 05, and F8 00 00 as F8
    // alone.
    send(std::span(bytes.data(), static_cast<std::size_t>(length)));
}

void MidiOutputPort::sendEvent(const MidiEvent& event)
{
    if (!m_open)
        throw MidiOutputError(translatedText(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "MIDI Output device not open")));
    // An event without sysex bytes is a short message. One with them is sent exactly as stored,
    // without the masking that sendShort applies.
    if (event.sysex.isEmpty()) {
        sendShort(event.status, event.data1, event.data2);
        return;
    }
    send(std::span(reinterpret_cast<const std::uint8_t*>(event.sysex.constData()), static_cast<std::size_t>(event.sysex.size())));
}

void MidiOutputPort::send(std::span<const std::uint8_t> message)
{
    try {
        m_backend.sendOutput(message);
    } catch (const std::exception& e) {
        // Callers such as MidiKeyboardInput::handleEvent catch only MidiOutputError, so other
        // standard exceptions are converted here.
        throw MidiOutputError(textOf(e));
    }
}

} // namespace notara::midi
