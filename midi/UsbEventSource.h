#pragma once

#include "midi/UsbDeviceName.h"

#include <QObject>
#include <QString>

namespace notara::midi {

// Where USB devices are seen coming and going. Signals are raised on the
// window thread with the device's name; the properties of a device are looked
// up by the identifiers in its name and stay readable while its removal is
// being reported.
class UsbEventSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UsbEventSource() override = default;

    // What is known of the device; empty when it is unknown.
    virtual UsbDeviceProperties deviceProperties(const QString& hardwareId, const QString& instanceId) const = 0;

signals:
    void deviceArrived(const QString& deviceName);
    void deviceRemoved(const QString& deviceName);
};

} // namespace notara::midi
