#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace notara::midi {

class MidiBackend;
class MidiEventQueue;

// One message from a MIDI input. Sysex holds the bytes of system-exclusive
// input only; its status is then 0xF0 and both data bytes 0.
struct MidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t time = 0;
    QByteArray sysex;
};

class MidiInputError : public Error {
public:
    using Error::Error;
};

class MidiOutputError : public Error {
public:
    using Error::Error;
};

// The one MIDI input port. Devices are numbered in the order the backend
// reports them. Incoming messages are queued by the driver's thread; the
// window thread is told by messagesWaiting() and takes them with takeEvent().
class MidiInputPort : public QObject {
    Q_OBJECT
public:
    static constexpr int Capacity = 1024;
    static constexpr int SysexBufferSize = 4096;
    static constexpr int SysexBufferCount = 16;

    explicit MidiInputPort(MidiBackend& backend, QObject* parent = nullptr);
    ~MidiInputPort() override;

    int deviceCount() const;
    int deviceId() const { return m_deviceId; }
    // Only while closed; throws MidiInputError otherwise or for a number
    // that is not below the device count.
    void setDeviceId(int id);
    // Device 0's name until a device is chosen.
    QString productName() const;
    // Selects the first device whose name is exactly this one.
    void setProductName(const QString& name);

    // A failure to open is not reported: the port simply stays closed.
    void open();
    void start();
    void close();
    bool isOpen() const { return m_open; }

    // Events waiting in the queue; 0 while closed.
    int messageCount() const;
    // The oldest queued event; null when none waits.
    std::unique_ptr<MidiEvent> takeEvent();

signals:
    // On the window thread after messages were queued, only while the port
    // is open and an event waits.
    void messagesWaiting();

private:
    // What the driver's thread touches. Shared with the handler given to the
    // backend, so a driver that calls late never reaches a destroyed port.
    struct DriverSide;

    void notifyWindowThread();
    void deliverQueuedEvents();
    void stopDelivery();

    MidiBackend& m_backend;
    std::shared_ptr<DriverSide> m_driver;
    int m_deviceId = 0;
    mutable QString m_productName;
    mutable bool m_nameKnown = false;
    bool m_open = false;
    bool m_started = false;
};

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
