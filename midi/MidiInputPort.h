#pragma once

#include "midi/MidiErrors.h"
#include "midi/MidiEvent.h"

#include <QObject>
#include <QString>

#include <memory>

namespace notara::midi {

class MidiBackend;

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

} // namespace notara::midi
