#pragma once

#include "app/Error.h"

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
struct TMyMidiEvent {
    std::uint8_t MidiMessage = 0;
    std::uint8_t Data1 = 0;
    std::uint8_t Data2 = 0;
    std::uint32_t Time = 0;
    QByteArray Sysex;
};

class EMidiInputError : public Error {
public:
    using Error::Error;
};

class EMidiOutputError : public Error {
public:
    using Error::Error;
};

// The one MIDI input port. Devices are numbered in the order the backend
// reports them. Incoming messages are queued by the driver's thread; the
// window thread is told through OnMidiInput and takes them with GetMidiEvent.
class TMidiInput : public QObject {
    Q_OBJECT
public:
    static constexpr int Capacity = 1024;
    static constexpr int SysexBufferSize = 4096;
    static constexpr int SysexBufferCount = 16;

    explicit TMidiInput(MidiBackend& backend, QObject* parent = nullptr);
    ~TMidiInput() override;

    int NumDevs() const;
    int DeviceID() const { return m_deviceId; }
    // Only while closed; throws EMidiInputError otherwise or for a number
    // that is not below the device count.
    void setDeviceID(int id);
    // Device 0's name until a device is chosen.
    QString ProductName() const;
    // Selects the first device whose name is exactly this one.
    void setProductName(const QString& name);

    // A failure to open is not reported: the port simply stays closed.
    void Open();
    void Start();
    void Close();
    bool isOpen() const { return m_open; }

    // Events waiting in the queue; 0 while closed.
    int MessageCount() const;
    // The oldest queued event; null when none waits.
    std::unique_ptr<TMyMidiEvent> GetMidiEvent();

    // Called on the window thread after messages were queued, only while the
    // port is open and an event waits.
    std::function<void(QObject* sender)> OnMidiInput;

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
class TMidiOutput {
public:
    static constexpr int MidiMapper = -1;

    explicit TMidiOutput(MidiBackend& backend);
    ~TMidiOutput();

    int NumDevs() const;
    // The names of devices 0 to count - 1, read without closing the port;
    // empty when the MIDI service cannot be asked.
    QStringList DeviceNames() const;
    int DeviceID() const { return m_deviceId; }
    void setDeviceID(int id);
    // Device 0's name until a device is chosen.
    QString ProductName() const;
    // Candidates are the default mapper, then devices 0 to count - 1.
    void setProductName(const QString& name);

    // True and open, or false and closed; never throws.
    bool Open();
    void Close();
    bool isOpen() const { return m_open; }

    // Sends three bytes as one message; throws EMidiOutputError with the
    // system's text when the port is closed or the send fails.
    void PutShort(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // Throws "MIDI Output device not open" on a closed port.
    void PutMidiEvent(const TMyMidiEvent& event);

private:
    void send(std::span<const std::uint8_t> message);

    MidiBackend& m_backend;
    int m_deviceId = 0;
    mutable QString m_productName;
    mutable bool m_nameKnown = false;
    bool m_open = false;
};

} // namespace notara::midi
