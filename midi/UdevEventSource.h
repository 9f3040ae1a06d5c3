#pragma once

#include "midi/UsbWatcher.h"

#include <QHash>
#include <QString>

struct udev;
struct udev_device;
struct udev_monitor;
class QSocketNotifier;

namespace notara::midi {

// USB devices as udev sees them. Where a udev daemon runs its monitor is read,
// else the kernel's own events are; either is read on the window thread when
// its socket has data. A source that cannot open either stays silent, and the
// program then simply has no hot-plug.
class UdevEventSource final : public UsbEventSource {
    Q_OBJECT
public:
    // sysfs: where the devices' descriptors are read; "/sys" but in tests.
    explicit UdevEventSource(QObject* parent = nullptr, QString sysfs = QStringLiteral("/sys"));
    ~UdevEventSource() override;

    // Each USB device event the monitor hears goes through here; tests hand
    // it recorded ones.
    void takeEvent(udev_device* device);

    UsbDeviceProperties deviceProperties(const QString& hardwareId, const QString& instanceId) const override;

    // "udev", "kernel", or empty when nothing is watched.
    QString monitorKind() const { return m_monitorKind; }

private:
    struct Known {
        UsbDeviceProperties properties;
        QString syspath;
        // False only while its removal is being reported: sysfs is gone then.
        bool present = true;
    };

    void openMonitor();
    void rememberPresentDevices();
    void readEvents();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QString m_monitorKind;
    QString m_sysfs;
    // By hardware and instance identifier. The kernel's removal event lacks
    // what udev adds, so what was seen before fills that in.
    mutable QHash<QString, Known> m_known;
};

} // namespace notara::midi
