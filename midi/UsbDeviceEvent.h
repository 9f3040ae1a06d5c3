#pragma once

#include <QMap>
#include <QString>

namespace notara::midi {

// What udev says of one USB device or interface, by udev property name. The
// event's action, subsystem, device type and path below /sys are stored under
// "ACTION", "SUBSYSTEM", "DEVTYPE" and "DEVPATH".
using UsbProperties = QMap<QString, QString>;

// Paths longer than this are not a device's.
inline constexpr qsizetype UsbPathLimit = 1024;
// Only this much of an interface list is read; a real one is far shorter.
inline constexpr qsizetype UsbInterfacesLimit = 4096;

enum class UsbAction { Other, Add, Remove };

struct UsbDeviceEvent {
    UsbAction action = UsbAction::Other;
    // The USB device's path below /sys: the event's own, or for an interface
    // the path of the device it belongs to. Empty when the event is about
    // neither a USB device nor a USB interface.
    QString devicePath;
    bool ofInterface = false;
    // udev's words name a MIDI-streaming interface (USB class 1 Audio,
    // subclass 3): a device's ID_USB_INTERFACES lists one (":010300:", in
    // hex), or an interface's INTERFACE is one ("1/3/0", in decimal).
    bool midiStreaming = false;
    bool operator==(const UsbDeviceEvent&) const = default;
};

UsbDeviceEvent usbDeviceEvent(const UsbProperties& properties);

} // namespace notara::midi
