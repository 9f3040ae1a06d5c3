#pragma once

#include <QString>
#include <QStringList>

namespace notara::midi {

class MidiInputPort;
class MidiOutputPort;

// A list of device names with one selected entry (-1: none).
struct DeviceList {
    QStringList names;
    int selected = -1;
    QString selectedText() const { return selected >= 0 && selected < names.size() ? names[selected] : QString(); }
};

// What connecting shows: the status line and the open-failure box.
class MidiConnectionView {
public:
    virtual ~MidiConnectionView() = default;
    virtual void setMidiStatus(const QString& text) = 0;
    virtual void showOpenFailed() = 0;
};

// True for a port that is part of the MIDI service rather than a device: the
// ALSA sequencer's "Midi Through" ports and its System client's Timer and
// Announce, also as a JACK bridge shows them, and Notara's own ports. A
// keyboard is never looked for among these.
bool isServicePort(const QString& name);

// Lists the MIDI devices, chooses one input and one output, opens and closes
// them, and keeps the status line.
class MidiConnection {
public:
    MidiConnection(MidiInputPort& input, MidiOutputPort& output, MidiConnectionView& view);

    void listDevices();
    void connectDevices();
    void disconnectDevices();

    const DeviceList& inputs() const { return m_inputs; }
    const DeviceList& outputs() const { return m_outputs; }
    // The last listing found a keyboard among the inputs.
    bool inputPresent() const { return m_inputs.selected >= 0; }
    bool outputOpen() const;

    static QString noKeyboardText();
    static QString connectedText();
    static QString removedText();
    static QString openFailedText();

private:
    MidiInputPort& m_input;
    MidiOutputPort& m_output;
    MidiConnectionView& m_view;
    DeviceList m_inputs;
    DeviceList m_outputs;
};

} // namespace notara::midi
