#pragma once

#include "midi/UsbDeviceName.h"
#include "midi/UsbEventSource.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace notara::midi {

// Watches USB devices and tells of each one that arrives or goes with its four
// texts. Destroying the watcher ends the notifications.
class UsbWatcher : public QObject {
    Q_OBJECT
public:
    explicit UsbWatcher(UsbEventSource& source, QObject* parent = nullptr);
    ~UsbWatcher() override;

    // The texts of a named device; an empty name, a name without both
    // identifiers or an unknown device give empty texts.
    UsbDeviceTexts deviceTexts(const QString& deviceName) const;

signals:
    // A text that cannot be found is empty.
    void deviceArrived(const notara::midi::UsbDeviceTexts& texts);
    void deviceRemoved(const notara::midi::UsbDeviceTexts& texts);

private:

    // The source may be torn down first; lookups then find nothing.
    QPointer<UsbEventSource> m_source;
};

} // namespace notara::midi
