#pragma once

#include "midi/UsbDeviceEvent.h"

#include <QList>
#include <QObject>

namespace notara::midi {

// Where USB devices and their interfaces are seen coming and going, told in
// udev's own words. Events are raised on the window thread.
class UsbEventSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~UsbEventSource() override = default;

    // The USB devices and interfaces plugged in now, so that the removal of
    // one that came before anyone listened is still recognised.
    virtual QList<UsbProperties> presentDevices() const = 0;

signals:
    void eventReceived(const notara::midi::UsbProperties& properties);
};

} // namespace notara::midi
