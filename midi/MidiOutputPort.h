#pragma once

#include "midi/MidiErrors.h"
#include "midi/MidiEvent.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>

namespace notara::midi {

class MidiBackend;

// The one MIDI output port. Device -1 is the default mapper.
class MidiOutputPort {
public:
    static constexpr int MidiMapper = -1;

    explicit MidiOutputPort(MidiBackend& backend);
    ~MidiOutputPort();

    int deviceCount() const;
    // The names of devices 0 to count - 1, read without closing the port;
    // empty when the MIDI service cannot be asked.
    QStringList deviceNames() const;
    int deviceId() const { return m_deviceId; }
    void setDeviceId(int id);
    // Device 0's name until a device is chosen.
    QString productName() const;
    // Candidates are the default mapper, then devices 0 to count - 1.
    void setProductName(const QString& name);

    // True and open, or false and closed; never throws.
    bool open();
    void close();
    bool isOpen() const { return m_open; }

    // Sends three bytes as one message; throws MidiOutputError with the
    // system's text when the port is closed or the send fails.
    void sendShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Throws "MIDI Output device not open" on a closed port.
    void sendEvent(const MidiEvent& event);

private:
    void send(std::span<const std::uint8_t> message);

    MidiBackend& m_backend;
    int m_deviceId = 0;
    mutable QString m_productName;
    mutable bool m_nameKnown = false;
    bool m_open = false;
};

} // namespace notara::midi
