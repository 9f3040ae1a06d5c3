#pragma once

#include "core/ErrorReporter.h"

#include <QObject>

#include <functional>
#include <memory>

class QTimer;

namespace notara::midi {

class MidiDevices;
class UsbEventSource;
class UsbWatcher;

// A USB MIDI device that arrives is connected by a timer that retries until
// an input shows up; one that goes disconnects the ports.
class UsbHotPlug final : public QObject {
    Q_OBJECT
public:
    // Without a source nothing is watched; the retry timer still exists.
    UsbHotPlug(UsbEventSource* source, MidiDevices& devices, ErrorReporter report, QObject* parent = nullptr);
    ~UsbHotPlug() override;

    UsbWatcher* watcher() const { return m_watcher.get(); }
    QTimer* retryTimer() const { return m_retry; }
    // While this says so, ticks wait: the connection that follows the MIDI
    // service's preparation lists the devices anyway.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    // Ends the notifications.
    void stopWatching();

    void onMidiDeviceArrived();
    void onMidiDeviceRemoved();
    void onRetryTick();

private:
    MidiDevices& m_devices;
    ErrorReporter m_report;
    std::unique_ptr<UsbWatcher> m_watcher;
    QTimer* m_retry = nullptr;
    std::function<bool()> m_busy;
    bool m_connecting = false; // a tick runs, or its box is open
};

} // namespace notara::midi
