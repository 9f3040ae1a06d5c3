/*
 * Puts the built-in synthesizer and the system's MIDI devices behind one list of outputs, and
 * passes input calls straight to the devices. openOutput picks the target that sendOutput and
 * closeOutput then follow, so sending with no output open throws. prepare may open the synthesizer
 * ahead of time, and the next openOutput takes over that result. Messages for a device go on
 * unchanged, while sysex for the synthesizer is first put together from its pieces.
 */
#include "midi/SystemMidiBackend.h"

#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/RtMidiBackend.h"
#include "midi/SynthOutput.h"

#include <stdexcept>
#include <utility>

namespace notara::midi {

namespace {

constexpr std::uint8_t SysexStart = 0xF0;
constexpr std::uint8_t SysexEnd = 0xF7;
// What the input's sysex buffers hold at most; a longer message has lost
// pieces on the way.
constexpr std::size_t MaxSysexBytes = std::size_t{MidiInputPort::SysexBufferCount} * MidiInputPort::SysexBufferSize;

bool isRealTime(std::uint8_t status)
{
    return status >= 0xF8;
}

} // namespace

SystemMidiBackend::SystemMidiBackend()
    : SystemMidiBackend(std::make_unique<RtMidiBackend>(), std::make_unique<SynthOutput>())
{
}

SystemMidiBackend::SystemMidiBackend(std::unique_ptr<MidiBackend> devices, std::unique_ptr<SynthOutput> synth)
    : m_devices(std::move(devices))
    , m_synth(std::move(synth))
{
}

SystemMidiBackend::~SystemMidiBackend() = default;

void SystemMidiBackend::prepare()
{
    m_devices->prepare();
    // Once an attempt has an outcome, further calls do not repeat it until openOutput has taken
    // it.
    if (m_prepared == Prepared::Nothing && !m_synth->isOpen())
        m_prepared = m_synth->open() ? Prepared::SynthOpen : Prepared::SynthFailed;
}

QStringList SystemMidiBackend::inputNames()
{
    return m_devices->inputNames();
}

QStringList SystemMidiBackend::outputNames()
{
    // The synthesizer comes first, so each device sits one place later here than in the devices'
    // own list; openOutput takes that one off again.
    return QStringList{synthName()} + m_devices->outputNames();
}

QString SystemMidiBackend::mapperName()
{
    return defaultMapperName();
}

bool SystemMidiBackend::openInput(int index, MessageHandler handler)
{
    return m_devices->openInput(index, std::move(handler));
}

void SystemMidiBackend::closeInput()
{
    m_devices->closeInput();
}

bool SystemMidiBackend::openOutput(int index)
{
    if (m_output != Target::None) {
        try {
            closeOutput();
        } catch (...) {
            // closeOutput threw before its last line, so the old target would still be set if
            // opening the new one failed.
            m_output = Target::None;
        }
    }
    // The outcome counts for one call only: after a failed preparation, the next openOutput tries
    // the synthesizer afresh.
    const Prepared prepared = std::exchange(m_prepared, Prepared::Nothing);
    if (index == -1 || index == 0) {
        // A failure while preparing has just been reported; not twice.
        if (prepared == Prepared::SynthFailed)
            return false;
        if (prepared != Prepared::SynthOpen && !m_synth->open())
            return false;
        m_output = Target::Synth;
        return true;
    }
    if (prepared == Prepared::SynthOpen)
        m_synth->close();
    // Index 1 is device 0. Anything below -1 is refused, with no output left open.
    if (index < 0 || !m_devices->openOutput(index - 1))
        return false;
    m_output = Target::Device;
    return true;
}

void SystemMidiBackend::closeOutput()
{
    dropSysex();
    switch (m_output) {
    case Target::Synth:
        m_synth->close();
        break;
    case Target::Device:
        m_devices->closeOutput();
        break;
    case Target::None:
        break;
    }
    m_output = Target::None;
}

void SystemMidiBackend::sendOutput(std::span<const std::uint8_t> message)
{
    switch (m_output) {
    case Target::Synth:
        sendToSynth(message);
        return;
    case Target::Device:
        m_devices->sendOutput(message);
        return;
    case Target::None:
        break;
    }
    throw std::runtime_error(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The MIDI output port is not open."));
}

void SystemMidiBackend::sendToSynth(std::span<const std::uint8_t> message)
{
    if (message.empty())
        return;
    const std::uint8_t first = message[0];
    if (isRealTime(first)) {
        // May come between two pieces without ending the message.
        m_synth->send(message);
        return;
    }
    // A piece goes on with data bytes, or is the closing F7 alone.
    if (first != SysexStart && first != SysexEnd && first >= 0x80) {
        // A new message: one being put together stays incomplete.
        dropSysex();
        m_synth->send(message);
        return;
    }
    if (first == SysexStart)
        dropSysex();
    else if (m_sysex.empty())
        return; // the rest of a message already given up
    // With the buffer emptied, the pieces still to come are skipped until the next F0.
    if (m_sysex.size() + message.size() > MaxSysexBytes) {
        dropSysex();
        return;
    }
    m_sysex.insert(m_sysex.end(), message.begin(), message.end());
    if (message.back() != SysexEnd)
        return;
    // F0 7E 7F, then 09 01 F7, goes out here as one message of six bytes. The buffer is emptied
    // before the call, so nothing is left over even if send throws.
    m_synth->send(std::exchange(m_sysex, {}));
}

void SystemMidiBackend::dropSysex()
{
    m_sysex = {};
}

} // namespace notara::midi
