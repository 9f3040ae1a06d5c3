#pragma once

#include "midi/UsbEventSource.h"

#include <QString>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace notara::midi {

// USB devices and interfaces as udev sees them. Where a udev daemon runs its
// monitor is read, else the kernel's own events are; either is read on the
// window thread when its socket has data. A source that cannot open either
// stays silent, and the program then simply has no hot-plug.
class UdevEventSource final : public UsbEventSource {
    Q_OBJECT
public:
    explicit UdevEventSource(QObject* parent = nullptr);
    ~UdevEventSource() override;

    // Each event the monitor hears goes through here; tests hand it recorded
    // ones.
    void takeEvent(udev_device* device);

    QList<UsbProperties> presentDevices() const override;

    // "udev", "kernel", or empty when nothing is watched.
    QString monitorKind() const { return m_monitorKind; }

private:
    void openMonitor();
    void readEvents();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QString m_monitorKind;
};

} // namespace notara::midi
