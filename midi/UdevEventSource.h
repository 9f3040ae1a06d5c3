#pragma once

#include "midi/uUSBClass.h"

#include <QHash>
#include <QString>

struct udev;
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
    explicit UdevEventSource(QObject* parent = nullptr);
    ~UdevEventSource() override;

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
    // By hardware and instance identifier. The kernel's removal event lacks
    // what udev adds, so what was seen before fills that in.
    mutable QHash<QString, Known> m_known;
};

} // namespace notara::midi
