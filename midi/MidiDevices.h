#pragma once

#include "core/ErrorReporter.h"
#include "midi/MidiConnection.h"

#include <QObject>

#include <memory>

namespace notara::midi {

class MidiBackend;
class MidiInputPort;
class MidiKeyTarget;
class MidiKeyboardInput;
class MidiOutputPort;

// The MIDI side of the window: the two ports, listing and connecting the
// devices, and the keyboard input that presses the on-screen keys.
class MidiDevices final : public QObject, private MidiConnectionView {
    Q_OBJECT
public:
    MidiDevices(MidiBackend& backend, ErrorReporter report, QObject* parent = nullptr);
    ~MidiDevices() override;

    MidiInputPort& inputPort() const { return *m_input; }
    MidiOutputPort& outputPort() const { return *m_output; }
    const MidiConnection& connection() const { return *m_connection; }
    bool inputPresent() const { return m_connection->inputPresent(); }
    bool outputOpen() const { return m_connection->outputOpen(); }

    // Who is shown and told the MIDI keyboard's notes; input is read only
    // once it is set.
    void setKeyTarget(MidiKeyTarget& target);
    // Null until a key target is set.
    const MidiKeyboardInput* keyboardInput() const { return m_keyboardInput.get(); }
    // Forgets the keyboard's held notes; the drill's reset asks for it.
    void clearHeldNotes();

    void listDevices();
    void connectDevices();
    void disconnectDevices();
    // Handles one batch of waiting input and comes back for the rest once
    // the window has painted and taken input.
    void readInput();

    // Prepares the MIDI service on a thread of its own, so the window does
    // not stall; listing and connecting, with their messages, then run here.
    void connectWhenPrepared();
    bool preparing() const;
    // Waits for a preparation that runs; nothing it would post runs after.
    void finishPreparing();

signals:
    void statusChanged(const QString& text);
    // An output failed to open; the window says so in a box.
    void openFailed();

private:
    void setMidiStatus(const QString& text) override;
    void showOpenFailed() override;

    MidiBackend& m_backend;
    ErrorReporter m_report;
    std::unique_ptr<MidiInputPort> m_input;
    std::unique_ptr<MidiOutputPort> m_output;
    std::unique_ptr<MidiConnection> m_connection;
    std::unique_ptr<MidiKeyboardInput> m_keyboardInput;
    bool m_finished = false;
};

} // namespace notara::midi
