#pragma once

#include "midi/UsbDeviceEvent.h"

#include <QString>

namespace notara::testing {

inline QString usbDevicePath(const QString& port)
{
    return QStringLiteral("/devices/pci0000:00/0000:00:14.0/usb%1/%2").arg(port.section(QLatin1Char('-'), 0, 0), port);
}

// What udev says of a USB device on a bus port ("1-2") as it comes or goes
// ("add", "remove", "bind"; empty for one that is already there). With a
// daemon, ID_USB_INTERFACES lists its interfaces; the kernel says nothing of
// them.
inline midi::UsbProperties usbDeviceWords(const QString& action, const QString& port,
                                          const QString& interfaces = {})
{
    midi::UsbProperties words{{QStringLiteral("SUBSYSTEM"), QStringLiteral("usb")},
                              {QStringLiteral("DEVTYPE"), QStringLiteral("usb_device")},
                              {QStringLiteral("DEVPATH"), usbDevicePath(port)}};
    if (!action.isEmpty())
        words.insert(QStringLiteral("ACTION"), action);
    if (!interfaces.isEmpty())
        words.insert(QStringLiteral("ID_USB_INTERFACES"), interfaces);
    return words;
}

// One of its interfaces: the kernel's INTERFACE ("1/3/0") and, with a daemon,
// the device's list as well.
inline midi::UsbProperties usbInterfaceWords(const QString& action, const QString& port, int number,
                                             const QString& interface, const QString& interfaces = {})
{
    midi::UsbProperties words = usbDeviceWords(action, port, interfaces);
    words.insert(QStringLiteral("DEVTYPE"), QStringLiteral("usb_interface"));
    words.insert(QStringLiteral("DEVPATH"), usbDevicePath(port) + QStringLiteral("/%1:1.%2").arg(port).arg(number));
    words.insert(QStringLiteral("INTERFACE"), interface);
    return words;
}

} // namespace notara::testing
