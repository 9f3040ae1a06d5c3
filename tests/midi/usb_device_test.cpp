#include "midi/UdevEventSource.h"
#include "midi/UsbDeviceName.h"
#include "midi/UsbWatcher.h"
#include "support/FakePlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libudev.h>
#include <unistd.h>

#include <memory>
#include <vector>

using namespace notara::midi;
using notara::testing::FakeUsbEventSource;

namespace {

const QString UsbClass = QStringLiteral("{a5dcbf10-6530-11d2-901f-00c04fb951ed}");

std::string str(const QString& text) { return text.toStdString(); }

std::string joined(const UsbDeviceTexts& t)
{
    return str(QStringList{t.description, t.storageDescription, t.storageFriendlyName, t.locationInformation}.join('|'));
}

UsbDeviceProperties midiKeyboard()
{
    return {{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2"},
             {"SUBSYSTEM", "usb"},
             {"DEVTYPE", "usb_device"},
             {"ID_VENDOR_ID", "0763"},
             {"ID_MODEL_ID", "2001"},
             {"ID_MODEL", "Keystation_61"},
             {"ATTR{product}", "Keystation 61"},
             {"ID_USB_INTERFACES", ":010100:010300:"}},
            {}};
}

} // namespace

TEST(UsbDeviceName, SplitsIntoHardwareAndInstanceIdentifier)
{
    const QString odd = QStringLiteral("A") + QChar(0) + QStringLiteral("B\n\u00FF") + QChar(0xD800);
    const struct {
        QString name;
        QString hardwareId;
        QString instanceId;
    } cases[] = {
        {R"(\\?\USB#VID_0763&PID_2001#5&1a2b3c&0&2#)" + UsbClass, "VID_0763&PID_2001", "5&1a2b3c&0&2"},
        {"a#b#c#d#e", "b", "c"},
        {R"(\\?\USB#VID_0763&PID_2001#5&1a2b3c)", "VID_0763&PID_2001", ""},
        {R"(\\?\USB#VID_0763&PID_2001)", "", ""},
        {"VID_0763&PID_2001", "", ""},
        {"", "", ""},
        {"###", "", ""},
        {"P#" + QString(5000, 'h') + "#" + QString(5000, 'i') + "#C", QString(1026, 'h'), QString(1026, 'i')},
        {"P#" + odd + "#" + odd + "\u00E9\U0001F600#", odd, odd + "\u00E9\U0001F600"},
    };
    for (const auto& c : cases) {
        const UsbDeviceNameParts parts = splitUsbDeviceName(c.name);
        EXPECT_EQ(parts.hardwareId, c.hardwareId) << str(c.name.left(80));
        EXPECT_EQ(parts.instanceId, c.instanceId) << str(c.name.left(80));
    }
}

TEST(UsbDeviceName, NamesAndTextsFromUdevProperties)
{
    UsbDeviceProperties mouse{{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-3"},
                               {"ID_VENDOR_ID", "046d"},
                               {"ID_MODEL_ID", "c077"},
                               {"ID_MODEL", "USB_Optical_Mouse"},
                               {"ID_MODEL_FROM_DATABASE", "M105 Optical Mouse"},
                               {"ID_USB_INTERFACES", ":030102:"}},
                              {}};
    UsbDeviceProperties stick{{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb2/2-1"},
                               {"ID_VENDOR_ID", "0781"},
                               {"ID_MODEL_ID", "5567"},
                               {"ATTR{product}", "Cruzer Blade"},
                               {"ID_USB_INTERFACES", ":080650:"}},
                              {{"SUBSYSTEM", "block"},
                               {"DEVTYPE", "disk"},
                               {"ID_BUS", "usb"},
                               {"ID_MODEL", "Cruzer_Blade"},
                               {"ID_SERIAL", "SanDisk_Cruzer_Blade_4C53-0:0"}}};
    // Without a udev daemon: kernel properties, sysfs attributes and the
    // interfaces read from the descriptors.
    UsbDeviceProperties bareStick{{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb2/2-1.4"},
                                   {"ATTR{idVendor}", "0781"},
                                   {"ATTR{idProduct}", "5567"},
                                   {"ID_USB_INTERFACES", ":080650:"}},
                                  {{"SUBSYSTEM", "block"},
                                   {"DEVTYPE", "disk"},
                                   {"ATTR{device/vendor}", "SanDisk "},
                                   {"ATTR{device/model}", "Cruzer Blade    "}}};
    // A disk that is not one of a USB storage device tells nothing.
    UsbDeviceProperties notStorage{mouse.device, {{"SUBSYSTEM", "net"}, {"ID_MODEL", "eth"}}};
    UsbDeviceProperties rootHub{{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1"},
                                 {"ID_VENDOR_ID", "1d6b"},
                                 {"ID_MODEL_ID", "0002"},
                                 {"ID_MODEL_FROM_DATABASE", "2.0 root hub"},
                                 {"ID_USB_INTERFACES", ":090000:"}},
                                {}};
    // A kernel removal event: no udev properties, the ids only in PRODUCT.
    UsbDeviceProperties kernelEvent{{{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb3/3-1.4"},
                                     {"PRODUCT", "763/2001/100"}},
                                    {}};
    // Device words that must not pass for a MIDI interface or a port.
    UsbDeviceProperties fakeWords{{{"DEVPATH", "/devices/x/1-2#USB MIDI"},
                                   {"ID_VENDOR_ID", "07630"},
                                   {"ID_MODEL_ID", "20g1"},
                                   {"PRODUCT", "zz/yy"},
                                   {"ATTR{product}", "USB MIDI\tInterface\x01"},
                                   {"ID_USB_INTERFACES", ":0103:01030:xx0300:0x0103:"}},
                                  {}};
    QString longInterfaces;
    for (int i = 0; i < 2000; ++i)
        longInterfaces += ":030102";
    UsbDeviceProperties huge{{{"DEVPATH", "/1-" + QString(5000, '1')},
                              {"ID_VENDOR_ID", QString(5000, 'f')},
                              {"ATTR{product}", "\a" + QString(5000, 'x')},
                              {"ID_USB_INTERFACES", ":010300" + longInterfaces}},
                             {{"SUBSYSTEM", "block"}, {"ID_BUS", "usb"}, {"ID_SERIAL", QString(5000, 's')}}};

    const struct {
        const char* fixture;
        UsbDeviceProperties properties;
        QString name;
        std::string texts;
    } cases[] = {
        {"MIDI keyboard", midiKeyboard(), R"(\\?\USB#VID_0763&PID_2001#1-2#)" + UsbClass,
         "Keystation 61|||USB MIDI device on port 1-2"},
        {"mouse", mouse, R"(\\?\USB#VID_046D&PID_C077#1-3#)" + UsbClass, "M105 Optical Mouse|||USB device on port 1-3"},
        {"memory stick", stick, R"(\\?\USB#VID_0781&PID_5567#2-1#)" + UsbClass,
         "Cruzer Blade|Cruzer_Blade|SanDisk_Cruzer_Blade_4C53-0:0|USB device on port 2-1"},
        {"memory stick, no daemon", bareStick, R"(\\?\USB#VID_0781&PID_5567#2-1.4#)" + UsbClass,
         "|Cruzer Blade|SanDisk Cruzer Blade|USB device on port 2-1.4"},
        {"mouse with a foreign child", notStorage, R"(\\?\USB#VID_046D&PID_C077#1-3#)" + UsbClass,
         "M105 Optical Mouse|||USB device on port 1-3"},
        {"root hub", rootHub, "", "2.0 root hub|||"},
        {"kernel event", kernelEvent, R"(\\?\USB#VID_0763&PID_2001#3-1.4#)" + UsbClass, "|||USB device on port 3-1.4"},
        {"fake words", fakeWords, "", "USB MIDI Interface|||"},
        {"huge", huge, "", str(QString(1024, 'x')) + "||" + str(QString(1024, 's')) + "|USB MIDI device"},
        {"empty", {}, "", "|||"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(str(usbDeviceName(c.properties.device)), str(c.name)) << c.fixture;
        EXPECT_EQ(joined(usbDeviceTexts(c.properties)), c.texts) << c.fixture;
    }
}

TEST(UsbDeviceName, InterfacesFromRawDescriptors)
{
    const QByteArray device("\x12\x01\x10\x01\x00\x00\x00\x08\x63\x07\x01\x20\x00\x01\x01\x02\x00\x01", 18);
    const QByteArray config("\x09\x02\x65\x00\x02\x01\x00\x80\x32", 9);
    const QByteArray control("\x09\x04\x00\x00\x00\x01\x01\x00\x00", 9);
    const QByteArray audioSpecific("\x09\x24\x01\x00\x01\x09\x00\x01\x01", 9);
    const QByteArray streaming("\x09\x04\x01\x00\x02\x01\x03\x00\x00", 9);
    const QByteArray endpoint("\x09\x05\x01\x02\x40\x00\x00\x00\x00", 9);
    const struct {
        const char* what;
        QByteArray bytes;
        QString interfaces;
    } cases[] = {
        {"MIDI keyboard", device + config + control + audioSpecific + streaming + endpoint + streaming,
         ":010100:010300:"},
        {"cut short", device + config + control + streaming.left(5), ":010100:"},
        {"zero length", device + QByteArray("\x00\x04\x00\x00", 4) + streaming, ""},
        {"empty", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(usbInterfacesFromDescriptors(c.bytes)), str(c.interfaces)) << c.what;
}

TEST(UsbWatcher, TellsArrivalsAndRemovalsUntilDestroyed)
{
    FakeUsbEventSource source;
    source.devices[{"VID_0763&PID_2001", "1-2"}] = midiKeyboard();
    const QString keyboard = usbDeviceName(midiKeyboard().device);
    auto watcher = std::make_unique<UsbWatcher>(source);
    QStringList heard;
    const auto record = [&heard](const char* what) {
        return [&heard, what](const UsbDeviceTexts& t) {
            heard << QStringLiteral("%1 %2|%3|%4|%5").arg(QLatin1String(what), t.description, t.storageDescription,
                                                           t.storageFriendlyName, t.locationInformation);
        };
    };
    QObject::connect(watcher.get(), &UsbWatcher::deviceArrived, record("arrived"));
    QObject::connect(watcher.get(), &UsbWatcher::deviceRemoved, record("removed"));

    emit source.deviceArrived(keyboard);
    emit source.deviceArrived(R"(\\?\USB#VID_FFFF&PID_0001#9-9#)" + UsbClass);
    emit source.deviceRemoved(keyboard);
    const int lookups = source.lookups;
    emit source.deviceRemoved("");
    emit source.deviceArrived(R"(\\?\USB#VID_0763&PID_2001)");
    EXPECT_EQ(source.lookups, lookups) << "an empty name or identifier is not looked up";
    EXPECT_EQ(heard, QStringList({"arrived Keystation 61|||USB MIDI device on port 1-2", "arrived |||",
                                  "removed Keystation 61|||USB MIDI device on port 1-2", "removed |||",
                                  "arrived |||"}));
    EXPECT_EQ(joined(watcher->deviceTexts(keyboard)), "Keystation 61|||USB MIDI device on port 1-2");

    watcher.reset();
    emit source.deviceArrived(keyboard);
    emit source.deviceRemoved(keyboard);
    EXPECT_EQ(heard.size(), 5);
    EXPECT_EQ(source.lookups, lookups + 1);
}

// No udev daemon and no USB bus here: the honest check is that the real
// source opens what it can, stays silent, and never fails.
TEST(UsbUdevEventSource, StartsQuietlyWhereNothingFires)
{
    UdevEventSource source;
    const QString expectedKind = QFileInfo::exists("/run/udev") ? "udev" : "kernel";
    EXPECT_TRUE(source.monitorKind() == expectedKind || source.monitorKind().isEmpty()) << str(source.monitorKind());

    UsbWatcher watcher(source);
    int heard = 0;
    QObject::connect(&watcher, &UsbWatcher::deviceArrived, [&] { ++heard; });
    QObject::connect(&watcher, &UsbWatcher::deviceRemoved, [&] { ++heard; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);

    for (const QString& name : {R"(\\?\USB#VID_0763&PID_2001#1-2#)" + UsbClass, QString("#\x01#\xff#"),
                                "#" + QString(5000, '#'), QString()})
        EXPECT_EQ(joined(watcher.deviceTexts(name)), "|||");
}

// What `udevadm monitor --property` prints when an M-Audio Keystation 61 is
// plugged into port 1-2 and pulled out again: the daemon's events where udevd
// runs, the kernel's own where it does not (as on these machines).
namespace recorded {

const char* const UdevAdd = R"(UDEV  [8313.624107] add      /devices/pci0000:00/0000:00:14.0/usb1/1-2 (usb)
ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2
SUBSYSTEM=usb
DEVNAME=/dev/bus/usb/001/007
DEVTYPE=usb_device
PRODUCT=763/2001/100
TYPE=0/0/0
BUSNUM=001
DEVNUM=007
SEQNUM=5093
USEC_INITIALIZED=8313598755
ID_BUS=usb
ID_MODEL=Keystation_61
ID_MODEL_ENC=Keystation\x2061
ID_MODEL_ID=2001
ID_SERIAL=M-Audio_Keystation_61
ID_VENDOR=M-Audio
ID_VENDOR_ENC=M-Audio
ID_VENDOR_ID=0763
ID_REVISION=0100
ID_USB_INTERFACES=:010100:010300:
ID_PATH=pci-0000:00:14.0-usb-0:2
ID_PATH_TAG=pci-0000_00_14_0-usb-0_2
DRIVER=usb
MAJOR=189
MINOR=6
)";

const char* const UdevInterfaceAdd = R"(UDEV  [8313.640321] add      /devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1 (usb)
ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=763/2001/100
TYPE=0/0/0
INTERFACE=1/3/0
MODALIAS=usb:v0763p2001d0100dc00dsc00dp00ic01isc03ip00in01
SEQNUM=5097
USEC_INITIALIZED=8313601120
ID_USB_INTERFACES=:010100:010300:
DRIVER=snd-usb-audio
)";

const char* const UdevRemove = R"(UDEV  [8420.130511] remove   /devices/pci0000:00/0000:00:14.0/usb1/1-2 (usb)
ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2
SUBSYSTEM=usb
DEVNAME=/dev/bus/usb/001/007
DEVTYPE=usb_device
PRODUCT=763/2001/100
TYPE=0/0/0
BUSNUM=001
DEVNUM=007
SEQNUM=5120
USEC_INITIALIZED=8313598755
ID_BUS=usb
ID_MODEL=Keystation_61
ID_MODEL_ID=2001
ID_VENDOR_ID=0763
ID_USB_INTERFACES=:010100:010300:
MAJOR=189
MINOR=6
)";

const char* const KernelAdd = R"(KERNEL[8313.598755] add      /devices/pci0000:00/0000:00:14.0/usb1/1-2 (usb)
ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2
SUBSYSTEM=usb
MAJOR=189
MINOR=6
DEVNAME=bus/usb/001/007
DEVTYPE=usb_device
PRODUCT=763/2001/100
TYPE=0/0/0
BUSNUM=001
DEVNUM=007
SEQNUM=5093
)";

const char* const KernelRemove = R"(KERNEL[8420.112233] remove   /devices/pci0000:00/0000:00:14.0/usb1/1-2 (usb)
ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2
SUBSYSTEM=usb
MAJOR=189
MINOR=6
DEVNAME=bus/usb/001/007
DEVTYPE=usb_device
PRODUCT=763/2001/100
TYPE=0/0/0
BUSNUM=001
DEVNUM=007
SEQNUM=5120
)";

// The device's raw descriptors, as sysfs holds them while it is plugged in:
// an audio control interface and a MIDI-streaming one.
QByteArray descriptors()
{
    return QByteArray("\x12\x01\x10\x01\x00\x00\x00\x08\x63\x07\x01\x20\x00\x01\x01\x02\x00\x01", 18)
        + QByteArray("\x09\x02\x65\x00\x02\x01\x00\x80\x32", 9) + QByteArray("\x09\x04\x00\x00\x00\x01\x01\x00\x00", 9)
        + QByteArray("\x09\x04\x01\x00\x02\x01\x03\x00\x00", 9) + QByteArray("\x09\x05\x01\x02\x40\x00\x00\x00\x00", 9);
}

} // namespace recorded

namespace {

struct UdevUnref {
    void operator()(udev* context) const { udev_unref(context); }
};
struct UdevDeviceUnref {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};

// libudev builds a device from a uevent's properties, as it does for a
// program that udev runs with them in its environment: the same kind of
// object the monitor hands over.
std::unique_ptr<udev_device, UdevDeviceUnref> replayed(udev* context, const char* recording)
{
    QList<QByteArray> lines = QByteArray(recording).split('\n');
    lines.removeIf([](const QByteArray& line) { return !line.contains('=') || line.startsWith("UDEV") || line.startsWith("KERNEL"); });
    std::vector<char*> variables;
    for (QByteArray& line : lines)
        variables.push_back(line.data());
    variables.push_back(nullptr);
    char** const own = environ;
    environ = variables.data();
    udev_device* device = udev_device_new_from_environment(context);
    environ = own;
    return std::unique_ptr<udev_device, UdevDeviceUnref>(device);
}

} // namespace

TEST(UsbUdevEventSource, ReplayedArrivalAndRemovalOfAMidiKeyboard)
{
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    const QString deviceFolder = sysfs.filePath(QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/1-2"));
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    ASSERT_TRUE(context);
    const QString name = R"(\\?\USB#VID_0763&PID_2001#1-2#)" + UsbClass;

    const struct {
        const char* flavour;
        std::vector<const char*> events;
        QStringList heard;
    } cases[] = {
        {"udev daemon", {recorded::UdevAdd, recorded::UdevInterfaceAdd, recorded::UdevRemove},
         {"arrived " + name + " Keystation_61|||USB MIDI device on port 1-2",
          "removed " + name + " Keystation_61|||USB MIDI device on port 1-2"}},
        // The kernel's removal says nothing of the interfaces: what its
        // arrival read from sysfs completes it.
        {"kernel", {recorded::KernelAdd, recorded::KernelRemove},
         {"arrived " + name + " |||USB MIDI device on port 1-2", "removed " + name + " |||USB MIDI device on port 1-2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flavour);
        ASSERT_TRUE(QDir().mkpath(deviceFolder));
        QFile file(deviceFolder + QStringLiteral("/descriptors"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(recorded::descriptors());
        file.close();

        UdevEventSource source(nullptr, sysfs.path());
        // Connected before the watcher, so it is known when the watcher tells.
        QString lastName;
        QObject::connect(&source, &UsbEventSource::deviceArrived, [&](const QString& n) { lastName = n; });
        QObject::connect(&source, &UsbEventSource::deviceRemoved, [&](const QString& n) { lastName = n; });
        UsbWatcher watcher(source);
        QStringList heard;
        const auto record = [&](const char* what) {
            return [&, what](const UsbDeviceTexts& t) {
                heard << QStringLiteral("%1 %2 %3|%4|%5|%6").arg(QLatin1String(what), lastName, t.description,
                                                                 t.storageDescription, t.storageFriendlyName,
                                                                 t.locationInformation);
            };
        };
        QObject::connect(&watcher, &UsbWatcher::deviceArrived, record("arrived"));
        QObject::connect(&watcher, &UsbWatcher::deviceRemoved, record("removed"));

        for (const char* event : c.events) {
            auto device = replayed(context.get(), event);
            ASSERT_TRUE(device) << event;
            if (QByteArray(udev_device_get_action(device.get())) == "remove") {
                ASSERT_TRUE(file.remove()); // sysfs forgets the device first
            }
            source.takeEvent(device.get());
        }
        EXPECT_EQ(heard, c.heard);
        // Once gone, nothing is known of it.
        EXPECT_EQ(joined(watcher.deviceTexts(name)), "|||");
    }
}
