#include "midi/UsbWatcher.h"

namespace notara::midi {

UsbWatcher::UsbWatcher(UsbEventSource& source, QObject* parent)
    : QObject(parent)
    , m_source(&source)
{
    // With this object as the context, destroying it disconnects both.
    connect(&source, &UsbEventSource::deviceArrived, this,
            [this](const QString& name) { emit deviceArrived(deviceTexts(name)); });
    connect(&source, &UsbEventSource::deviceRemoved, this,
            [this](const QString& name) { emit deviceRemoved(deviceTexts(name)); });
}

UsbWatcher::~UsbWatcher() = default;

UsbDeviceTexts UsbWatcher::deviceTexts(const QString& deviceName) const
{
    if (deviceName.isEmpty() || !m_source)
        return {};
    const UsbDeviceNameParts parts = splitUsbDeviceName(deviceName);
    if (parts.hardwareId.isEmpty() || parts.instanceId.isEmpty())
        return {};
    return usbDeviceTexts(m_source->deviceProperties(parts.hardwareId, parts.instanceId));
}

} // namespace notara::midi
