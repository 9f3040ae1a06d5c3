/*
 * Turns udev's properties of a USB device into a Windows-shaped device name and display texts, and
 * takes such a name apart again. The functions keep no state between calls, so they can be called
 * in any order. Text meant for display is cleaned and shortened, while the identifiers, port and
 * interface entries that go into a name or a decision are checked digit by digit and dropped when
 * malformed. Raw descriptors can be turned into the same interface list that the MIDI and disk
 * checks read.
 */
#include "midi/UsbDeviceName.h"

#include <QStringList>

#include <algorithm>

namespace notara::midi {

namespace {

// The interface class of every USB device, so the name reads like one the
// system would hand out.
const QLatin1String UsbDeviceClass("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

// Text from a device is shown as one plain line of bounded length.
QString cleanText(const QString& value)
{
    QString text = value.left(UsbTextLimit * 4);
    for (QChar& c : text) {
        // Format characters include zero-width marks and direction overrides, which could hide or
        // reorder what is shown. They become spaces rather than vanish, so the words beside them
        // stay apart.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Format)
            c = QLatin1Char(' ');
    }
    return text.simplified().left(UsbTextLimit);
}

// Keys are tried in the order given. A value of nothing but blanks or control characters cleans to
// empty and so falls through to the next key.
QString firstOf(const UsbProperties& properties, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QString text = cleanText(properties.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isAsciiDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// The kernel names a USB device by its place: bus, then the ports from the
// root hub down ("1-2.3"). Anything else is not used.
QString portOf(const UsbProperties& device)
{
    const QString path = device.value(QStringLiteral("DEVPATH"));
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty() || name.size() > 64)
        return {};
    int dashes = 0;
    // Starting as if a separator came before makes a leading '-' or '.' fail the same test as two
    // in a row.
    QChar previous = QLatin1Char('-');
    for (QChar c : name) {
        const bool separator = c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!isAsciiDigit(c) && !separator)
            return {};
        if (separator && !isAsciiDigit(previous))
            return {};
        // A dot counts only after the dash: "1-2.3" passes, "1.2-3" does not. An interface's
        // "1-2:1.0" already failed at the colon, and a root hub's "usb1" at its first letter.
        if (c == QLatin1Char('-'))
            ++dashes;
        else if (c == QLatin1Char('.') && dashes == 0)
            return {};
        previous = c;
    }
    return dashes == 1 && isAsciiDigit(previous) ? name : QString();
}

// A 16-bit identifier as four upper-case hex digits; empty if it is not one.
QString hexId(const QString& value)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), isHexDigit))
        return {};
    // At most four hex digits got this far, so the conversion cannot fail or exceed 16 bits; "763"
    // becomes "0763".
    return QStringLiteral("%1").arg(text.toUInt(nullptr, 16), 4, 16, QLatin1Char('0')).toUpper();
}

// The valid six-digit entries of an ID_USB_INTERFACES list, lower case.
QStringList interfaceEntries(const QString& interfaces)
{
    QStringList entries;
    // If the cut falls inside an entry, the remnant has fewer than six digits and is dropped
    // below.
    for (const QString& entry : interfaces.left(UsbTextLimit * 4).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (entry.size() == 6 && std::all_of(entry.begin(), entry.end(), isHexDigit))
            entries << entry.toLower();
    }
    return entries;
}

bool hasInterfaceClass(const UsbProperties& device, QLatin1String classAndMore)
{
    for (const QString& entry : interfaceEntries(device.value(QStringLiteral("ID_USB_INTERFACES"))))
        if (entry.startsWith(classAndMore))
            return true;
    return false;
}

bool isUsbDisk(const UsbDeviceProperties& properties)
{
    const UsbProperties& disk = properties.storage;
    if (disk.value(QStringLiteral("SUBSYSTEM")) != QLatin1String("block"))
        return false;
    const QString driver = disk.value(QStringLiteral("ID_USB_DRIVER"));
    // The disk's own bus or driver settles it; failing those, a mass-storage interface (class 08)
    // on the device does.
    return disk.value(QStringLiteral("ID_BUS")) == QLatin1String("usb") || driver == QLatin1String("usb-storage")
        || driver == QLatin1String("uas") || hasInterfaceClass(properties.device, QLatin1String("08"));
}

} // namespace

UsbDeviceNameParts splitUsbDeviceName(const QString& deviceName)
{
    UsbDeviceNameParts parts;
    const QChar hash = QLatin1Char('#');
    const qsizetype first = deviceName.indexOf(hash);
    if (first < 0)
        return parts;
    const qsizetype second = deviceName.indexOf(hash, first + 1);
    if (second < 0)
        return parts;
    // In "USB#VID_0763&PID_2001#1-2#" the marks are at 3, 21 and 25, giving 17 characters here and
    // 3 below. A missing third mark loses only the instance part.
    parts.hardwareId = deviceName.mid(first + 1, std::min(second - first - 1, UsbNamePartLimit));
    const qsizetype third = deviceName.indexOf(hash, second + 1);
    if (third >= 0)
        parts.instanceId = deviceName.mid(second + 1, std::min(third - second - 1, UsbNamePartLimit));
    return parts;
}

bool hasMidiStreamingInterface(const QString& interfaces)
{
    for (const QString& entry : interfaceEntries(interfaces))
        if (entry.startsWith(QLatin1String("0103")))
            return true;
    return false;
}

UsbDeviceTexts usbDeviceTexts(const UsbDeviceProperties& properties)
{
    const UsbProperties& device = properties.device;
    UsbDeviceTexts texts;
    texts.description = firstOf(device, {"ID_MODEL_FROM_DATABASE", "ATTR{product}", "ID_MODEL"});

    if (isUsbDisk(properties)) {
        const UsbProperties& disk = properties.storage;
        texts.storageDescription = firstOf(disk, {"ID_MODEL", "ATTR{device/model}"});
        texts.storageFriendlyName = firstOf(disk, {"ID_SERIAL"});
        // Cleaning the joined text trims the space left when vendor or model is missing, and makes
        // it empty when both are.
        if (texts.storageFriendlyName.isEmpty())
            texts.storageFriendlyName = cleanText(firstOf(disk, {"ATTR{device/vendor}"}) + QLatin1Char(' ')
                                                  + firstOf(disk, {"ATTR{device/model}"}));
    }

    // Only the fixed words may say "USB MIDI": the port is digits and
    // separators, so no device text can fake it.
    const bool midi = hasMidiStreamingInterface(device.value(QStringLiteral("ID_USB_INTERFACES")));
    const QString port = portOf(device);
    const QString kind = midi ? QStringLiteral("USB MIDI device") : QStringLiteral("USB device");
    if (!port.isEmpty())
        texts.locationInformation = kind + QStringLiteral(" on port ") + port;
    else if (midi)
        texts.locationInformation = kind;
    return texts;
}

QString usbDeviceName(const UsbProperties& device)
{
    QString vendor = hexId(device.value(QStringLiteral("ID_VENDOR_ID")));
    QString product = hexId(device.value(QStringLiteral("ID_MODEL_ID")));
    // Both numbers come from one source: if either is unusable the pair is read again, so a vendor
    // is never combined with a product from elsewhere.
    if (vendor.isEmpty() || product.isEmpty()) {
        vendor = hexId(device.value(QStringLiteral("ATTR{idVendor}")));
        product = hexId(device.value(QStringLiteral("ATTR{idProduct}")));
    }
    if (vendor.isEmpty() || product.isEmpty()) {
        // The kernel's own "vendor/product/release" in unpadded hex.
        const QStringList fields = device.value(QStringLiteral("PRODUCT")).left(64).split(QLatin1Char('/'));
        if (fields.size() >= 2) {
            vendor = hexId(fields[0]);
            product = hexId(fields[1]);
        }
    }
    const QString port = portOf(device);
    if (vendor.isEmpty() || product.isEmpty() || port.isEmpty())
        return {};
    return QStringLiteral("\\\\?\\USB#VID_%1&PID_%2#%3#").arg(vendor, product, port) + UsbDeviceClass;
}

QString usbInterfacesFromDescriptors(const QByteArray& descriptors)
{
    constexpr char InterfaceDescriptor = 4;
    constexpr qsizetype MaxInterfaces = 64;
    QStringList entries;
    qsizetype at = 0;
    while (at + 2 <= descriptors.size() && entries.size() < MaxInterfaces) {
        const auto length = static_cast<unsigned char>(descriptors[at]);
        // A length of zero would loop forever, and one below 2 cannot even cover its own header;
        // one reaching beyond the data is a truncated descriptor. Entries found before that are
        // kept.
        if (length < 2 || at + length > descriptors.size())
            break;
        // With nine bytes, offsets 5 to 7 (class, subclass and protocol) lie inside the
        // descriptor. The bytes 09 04 01 00 02 01 03 00 00 give "010300".
        if (descriptors[at + 1] == InterfaceDescriptor && length >= 9) {
            const auto byte = [&](int offset) { return static_cast<unsigned char>(descriptors[at + offset]); };
            const QString entry = QString::asprintf("%02x%02x%02x", byte(5), byte(6), byte(7));
            if (!entries.contains(entry))
                entries << entry;
        }
        at += length;
    }
    return entries.isEmpty() ? QString() : QLatin1Char(':') + entries.join(QLatin1Char(':')) + QLatin1Char(':');
}

} // namespace notara::midi
