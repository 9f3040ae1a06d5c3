#include "midi/UsbDeviceEvent.h"

#include <QStringView>

#include <algorithm>

namespace notara::midi {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// One field of the kernel's "%d/%d/%d": a number from 0 to 255 written as the
// kernel writes it, without sign, spaces or leading zeros; -1 if it is not.
int byteField(QStringView field)
{
    if (field.isEmpty() || field.size() > 3 || !std::all_of(field.begin(), field.end(), isAsciiDigit)
        || (field.size() > 1 && field.front() == QLatin1Char('0')))
        return -1;
    const int value = field.toInt();
    return value <= 255 ? value : -1;
}

// The kernel's INTERFACE of a USB interface: class/subclass/protocol.
bool isMidiStreamingInterface(const QString& interface)
{
    if (interface.size() > 11)
        return false;
    const QList<QStringView> fields = QStringView(interface).split(QLatin1Char('/'));
    if (fields.size() != 3 || byteField(fields[2]) < 0)
        return false;
    return byteField(fields[0]) == 1 && byteField(fields[1]) == 3;
}

// udev's ID_USB_INTERFACES: six hex digits of class, subclass and protocol
// for each interface, between colons.
bool listsMidiStreamingInterface(const QString& interfaces)
{
    const QStringView list = QStringView(interfaces).left(UsbInterfacesLimit);
    for (const QStringView entry : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (entry.size() == 6 && std::all_of(entry.begin(), entry.end(), isHexDigit)
            && entry.startsWith(QLatin1String("0103")))
            return true;
    }
    return false;
}

bool isUsablePath(const QString& path)
{
    return path.size() <= UsbPathLimit && path.startsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/'));
}

} // namespace

UsbDeviceEvent usbDeviceEvent(const UsbProperties& properties)
{
    UsbDeviceEvent event;
    if (properties.value(QStringLiteral("SUBSYSTEM")) != QLatin1String("usb"))
        return event;
    const QString type = properties.value(QStringLiteral("DEVTYPE"));
    const QString path = properties.value(QStringLiteral("DEVPATH"));
    if (!isUsablePath(path))
        return event;
    if (type == QLatin1String("usb_device")) {
        event.devicePath = path;
        event.midiStreaming = listsMidiStreamingInterface(properties.value(QStringLiteral("ID_USB_INTERFACES")));
    } else if (type == QLatin1String("usb_interface")) {
        // An interface's folder lies right in its device's.
        event.devicePath = path.left(path.lastIndexOf(QLatin1Char('/')));
        event.ofInterface = true;
        event.midiStreaming = isMidiStreamingInterface(properties.value(QStringLiteral("INTERFACE")));
    }
    if (event.devicePath.isEmpty())
        return {};
    const QString action = properties.value(QStringLiteral("ACTION"));
    if (action == QLatin1String("add"))
        event.action = UsbAction::Add;
    else if (action == QLatin1String("remove"))
        event.action = UsbAction::Remove;
    return event;
}

} // namespace notara::midi
