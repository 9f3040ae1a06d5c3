// USB device names and udev properties come from the system and from the
// devices themselves (names, serials, descriptors); any of them may be junk.

#include "midi/UsbDeviceName.h"

#include <QRegularExpression>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace notara::midi;

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    (void)std::fprintf(stderr, "fuzz_usb_name: %s\n[%s]\n", what, detail.toUtf8().toHex(' ').constData());
    std::abort();
}

// The limit is in bytes, so the UTF-16 branch gives at most half as many characters. An odd last
// byte is dropped: 5 bytes make 2 characters.
QString takeString(FuzzedDataProvider& input, std::size_t maxBytes)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (input.ConsumeBool())
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Raw UTF-16, lone surrogates included.
    return QString(reinterpret_cast<const QChar*>(bytes.data()), static_cast<qsizetype>(bytes.size() / 2));
}

void checkSplit(const QString& name)
{
    const UsbDeviceNameParts parts = splitUsbDeviceName(name);
    const QStringList pieces = name.split(QLatin1Char('#'));
    // A part counts only when a '#' closes it: "a#b#c" gives hardware "b" and no instance, while
    // "a#b#c#d" also gives instance "c".
    const QString hardware = pieces.size() >= 3 ? pieces[1].left(UsbNamePartLimit) : QString();
    const QString instance = pieces.size() >= 4 ? pieces[2].left(UsbNamePartLimit) : QString();
    if (parts.hardwareId != hardware || parts.instanceId != instance)
        fail("splitUsbDeviceName disagrees with splitting at '#'", name);
}

const char* const PropertyNames[] = {
    "ID_MODEL_FROM_DATABASE", "ATTR{product}", "ID_MODEL",       "ID_USB_INTERFACES", "DEVPATH",
    "SUBSYSTEM",              "ID_BUS",        "ID_USB_DRIVER",  "ID_SERIAL",         "ATTR{device/model}",
    "ATTR{device/vendor}",    "ID_VENDOR_ID",  "ID_MODEL_ID",    "ATTR{idVendor}",    "ATTR{idProduct}",
    "PRODUCT",
};

QString likelyValue(FuzzedDataProvider& input, const QString& key)
{
    // Well-formed values now and then, so the paths past the checks are reached.
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        if (key == QLatin1String("DEVPATH"))
            return QStringLiteral("/devices/pci0000:00/usb1/1-") + QString::number(input.ConsumeIntegralInRange(0, 99));
        if (key == QLatin1String("SUBSYSTEM"))
            return QStringLiteral("block");
        // The MIDI entry comes second, so a reader that looks only at the first interface would
        // miss it.
        if (key == QLatin1String("ID_USB_INTERFACES"))
            return QStringLiteral(":010100:010300:");
        // The number is not padded: 1410 becomes "582", which also tries IDs shorter than four
        // digits.
        return QString::number(input.ConsumeIntegral<std::uint16_t>(), 16);
    default:
        return takeString(input, 2000);
    }
}

UsbProperties takeProperties(FuzzedDataProvider& input)
{
    UsbProperties properties;
    const int count = input.ConsumeIntegralInRange(0, 12);
    // Once the data runs out, the provider returns fixed defaults, so further rounds would add
    // nothing new.
    for (int i = 0; i < count && input.remaining_bytes() > 0; ++i) {
        // Half the keys come from the list, since random text would hardly ever spell a property
        // name.
        const QString key = input.ConsumeBool() ? QString::fromLatin1(input.PickValueInArray(PropertyNames))
                                                : takeString(input, 32);
        properties.insert(key, likelyValue(input, key));
    }
    return properties;
}

bool isPlainLine(const QString& text)
{
    for (const QChar c : text) {
        // Tabs and line breaks are refused along with the other control characters, so the text
        // must fit on one line.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

void checkTexts(const UsbDeviceProperties& properties)
{
    const UsbDeviceTexts texts = usbDeviceTexts(properties);
    for (const QString* text : {&texts.description, &texts.storageDescription, &texts.storageFriendlyName,
                                &texts.locationInformation}) {
        if (text->size() > UsbTextLimit)
            fail("a looked-up text is longer than the limit", text->left(64));
        if (!isPlainLine(*text))
            fail("a looked-up text holds a control character", *text);
    }
    const bool midi = hasMidiStreamingInterface(properties.device.value(QStringLiteral("ID_USB_INTERFACES")));
    // This holds both ways: the words must appear with a MIDI interface and must be absent without
    // one.
    if (texts.locationInformation.contains(QLatin1String("USB MIDI")) != midi)
        fail("\"USB MIDI\" in the location does not match the interfaces", texts.locationInformation);
    if (properties.storage.isEmpty() && (!texts.storageDescription.isEmpty() || !texts.storageFriendlyName.isEmpty()))
        fail("storage texts without a disk", texts.storageDescription);
}

void checkName(const UsbProperties& device)
{
    // The first two captures are the hardware and instance parts. The instance is two numbers
    // joined by a dash, then any dotted numbers, as in "1-2.4"; hex digits in the IDs must be
    // upper case.
    static const QRegularExpression shape(QStringLiteral(
        R"(^\\\\\?\\USB#(VID_[0-9A-F]{4}&PID_[0-9A-F]{4})#([0-9]+-[0-9]+(\.[0-9]+)*)#\{a5dcbf10-6530-11d2-901f-00c04fb951ed\}$)"));
    const QString name = usbDeviceName(device);
    // An empty name means none could be made from these properties, which is a valid answer for
    // junk.
    if (name.isEmpty())
        return;
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch())
        fail("usbDeviceName has the wrong shape", name);
    // The made name goes through the splitter as well, so the two functions must agree on where
    // the parts lie.
    const UsbDeviceNameParts parts = splitUsbDeviceName(name);
    if (parts.hardwareId != match.captured(1) || parts.instanceId != match.captured(2))
        fail("a made name does not split back into its parts", name);
}

void checkDescriptors(const std::string& bytes)
{
    static const QRegularExpression shape(QStringLiteral("^(:[0-9a-f]{6})+:$"));
    const QString interfaces = usbInterfacesFromDescriptors(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (interfaces.isEmpty())
        return;
    // An entry is a colon and six digits, 7 characters, and one colon closes the list: ":010300:"
    // is 8 long, and 64 entries make 449.
    if (!shape.match(interfaces).hasMatch() || interfaces.size() > 64 * 7 + 1)
        fail("usbInterfacesFromDescriptors has the wrong shape", interfaces);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // All the steps draw from the same input in turn, so reordering them changes what saved inputs
    // mean.
    checkSplit(takeString(input, 4000));
    checkDescriptors(input.ConsumeRandomLengthString(1024));
    UsbDeviceProperties properties;
    properties.device = takeProperties(input);
    // Leaving storage empty about half the time reaches the rule that no disk means no storage
    // texts.
    if (input.ConsumeBool())
        properties.storage = takeProperties(input);
    checkTexts(properties);
    checkName(properties.device);
    return 0;
}
