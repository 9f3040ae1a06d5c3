#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace notara::midi {

// A device name has the Windows shape "prefix#hardware id#instance id#class",
// e.g. \\?\USB#VID_0763&PID_2001#1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}.
// Parts longer than this are cut to it.
inline constexpr qsizetype UsbNamePartLimit = 1026;
// Looked-up texts longer than this are cut to it.
inline constexpr qsizetype UsbTextLimit = 1024;

struct UsbDeviceNameParts {
    QString hardwareId;
    QString instanceId;
    bool operator==(const UsbDeviceNameParts&) const = default;
};

// The hardware identifier lies between the first and the second '#', the
// instance identifier between the second and the third; one that lacks its
// closing '#' is empty.
UsbDeviceNameParts splitUsbDeviceName(const QString& deviceName);

// What udev knows of one USB device. Keys are udev property names; sysfs
// attributes are stored under "ATTR{name}", the device's subsystem under
// "SUBSYSTEM" and its path below /sys under "DEVPATH".
using UsbProperties = QMap<QString, QString>;

struct UsbDeviceProperties {
    UsbProperties device;
    // The disk the device carries when it is a storage device; else empty.
    UsbProperties storage;
};

struct UsbDeviceTexts {
    QString description;
    QString storageDescription;
    QString storageFriendlyName;
    QString locationInformation;
    bool operator==(const UsbDeviceTexts&) const = default;
};

// The four texts of a device, where udev stands in for the registry:
//   description         <- ID_MODEL_FROM_DATABASE, else ATTR{product}, else ID_MODEL
//   storageDescription  <- the disk's ID_MODEL, else its ATTR{device/model}
//   storageFriendlyName <- the disk's ID_SERIAL, else ATTR{device/vendor} + " " + ATTR{device/model}
//   locationInformation <- "USB MIDI device on port 1-2" when ID_USB_INTERFACES
//                          lists an audio interface of the MIDI-streaming
//                          subclass (class 01, subclass 03), else
//                          "USB device on port 1-2"; the port is the last part
//                          of DEVPATH. It contains "USB MIDI" for exactly
//                          those devices.
// The storage texts are only given for a disk of a USB storage device.
// Missing or unusable values give empty texts.
UsbDeviceTexts usbDeviceTexts(const UsbDeviceProperties& properties);

// The device name of a USB device: \\?\USB#VID_xxxx&PID_yyyy#<port>#{usb device
// class}. Vendor and product come from ID_VENDOR_ID/ID_MODEL_ID, else
// ATTR{idVendor}/ATTR{idProduct}, else the kernel's PRODUCT; the port is the
// last part of DEVPATH. Empty when either cannot be told.
QString usbDeviceName(const UsbProperties& device);

// The interface list in udev's ID_USB_INTERFACES form (":010100:010300:")
// read from a device's raw "descriptors" file; empty when there is none.
QString usbInterfacesFromDescriptors(const QByteArray& descriptors);

// True when an ID_USB_INTERFACES list holds a MIDI-streaming interface.
bool hasMidiStreamingInterface(const QString& interfaces);

} // namespace notara::midi
