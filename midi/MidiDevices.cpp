/*
 * Owns the two MIDI ports and joins them to the device connection and the keyboard input. The
 * input port's messagesWaiting signal leads to readInput, which works in batches through the event
 * loop. Preparation ends on another thread, so the listing and connecting that follow are queued
 * back to this object. Status texts and open failures leave as signals.
 */
#include "midi/MidiDevices.h"

#include "midi/MidiBackend.h"
#include "midi/MidiKeyboardInput.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

namespace notara::midi {

MidiDevices::MidiDevices(MidiBackend& backend, ErrorReporter report, QObject* parent)
    : QObject(parent)
    , m_backend(backend)
    , m_report(std::move(report))
    , m_input(std::make_unique<MidiInputPort>(backend))
    , m_output(std::make_unique<MidiOutputPort>(backend))
    , m_connection(std::make_unique<MidiConnection>(*m_input, *m_output, static_cast<MidiConnectionView&>(*this)))
{
    connect(m_input.get(), &MidiInputPort::messagesWaiting, this,
            [this] { runReporting(m_report, [&] { readInput(); }); });
}

// Defined here because the header only forward-declares the port and keyboard input types that its
// unique_ptr members must delete.
MidiDevices::~MidiDevices() = default;

void MidiDevices::setKeyTarget(MidiKeyTarget& target)
{
    m_keyboardInput = std::make_unique<MidiKeyboardInput>(*m_output, target);
}

void MidiDevices::clearHeldNotes()
{
    if (m_keyboardInput)
        m_keyboardInput->clearHeldNotes();
}

void MidiDevices::listDevices() { m_connection->listDevices(); }
void MidiDevices::connectDevices() { m_connection->connectDevices(); }
void MidiDevices::disconnectDevices() { m_connection->disconnectDevices(); }

void MidiDevices::readInput()
{
    if (m_keyboardInput && m_keyboardInput->readBatch(*m_input)) {
        QMetaObject::invokeMethod(
            this, [this] { runReporting(m_report, [&] { readInput(); }); }, Qt::QueuedConnection);
    }
}

void MidiDevices::connectWhenPrepared()
{
    m_backend.prepareInBackground([this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The queued call may still be waiting in the event loop when finishPreparing
                // returns; this flag makes it do nothing.
                if (m_finished)
                    return;
                runReporting(m_report, [&] {
                    listDevices();
                    connectDevices();
                });
            },
            Qt::QueuedConnection);
    });
}

bool MidiDevices::preparing() const
{
    return m_backend.preparing();
}

void MidiDevices::finishPreparing()
{
    m_finished = true;
    m_backend.finishPreparing();
}

void MidiDevices::setMidiStatus(const QString& text)
{
    emit statusChanged(text);
}

void MidiDevices::showOpenFailed()
{
    emit openFailed();
}

} // namespace notara::midi
