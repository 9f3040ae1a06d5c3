#pragma once

#include "midi/UsbDeviceName.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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

// Watches USB devices and tells of each one that arrives or goes with its four
// texts. Destroying the watcher ends the notifications.
class UsbWatcher : public QObject {
    Q_OBJECT
public:
    // sender is the watcher; a text that cannot be found is empty.
    using Notification = std::function<void(QObject* sender, const QString& description,
                                            const QString& storageDescription, const QString& storageFriendlyName,
                                            const QString& locationInformation)>;

    explicit UsbWatcher(UsbEventSource& source, QObject* parent = nullptr);
    ~UsbWatcher() override;

    // The texts of a named device; an empty name, a name without both
    // identifiers or an unknown device give empty texts.
    UsbDeviceTexts deviceTexts(const QString& deviceName) const;

    Notification OnDeviceArrival;
    Notification OnDeviceRemoval;

private:
    void notify(const Notification& handler, const QString& deviceName);

    // The source may be torn down first; lookups then find nothing.
    QPointer<UsbEventSource> m_source;
};

} // namespace notara::midi
