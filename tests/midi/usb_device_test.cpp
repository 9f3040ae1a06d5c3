/*
 * Checks how udev's words about USB devices become a short event, and how a watcher turns a stream
 * of such events into arrivals and removals of MIDI devices. Tables of words go first through
 * usbDeviceEvent alone; then plugAndUnplug builds whole stays, which a hand-driven Bus emits to a
 * UsbWatcher while Heard notes what it tells. The last tests use the real UdevEventSource, first
 * at rest and then fed with udev_device objects built from text. Each test with a watcher keeps
 * one order: source, watcher, Heard, then the events.
 */
#include "midi/UdevEventSource.h"
#include "midi/UsbDeviceEvent.h"
#include "midi/UsbWatcher.h"
#include "support/UdevWords.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <libudev.h>
#include <unistd.h>

#include <memory>
#include <ostream>
#include <vector>

using namespace notara::midi;
using notara::testing::usbDevicePath;
using notara::testing::usbDeviceWords;
using notara::testing::usbInterfaceWords;

namespace notara::midi {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsbDeviceEvent; elsewhere a failed comparison would not print through it.
void PrintTo(const UsbDeviceEvent& event, std::ostream* out)
{
    // Indexed by the action's integer value, so the words must keep the order of UsbAction's
    // values, and a new action needs a word here or the index runs past the array.
    const char* const actions[] = {"other", "add", "remove"};
    *out << actions[static_cast<int>(event.action)] << ' ' << event.devicePath.toStdString()
         << (event.ofInterface ? " interface" : " device") << (event.midiStreaming ? " MIDI" : "");
}

} // namespace notara::midi

namespace {

std::string str(const QString& text) { return text.toStdString(); }

// Works on its own copy, so one set of valid words can be the start of many rows without one row
// spoiling the next.
UsbProperties with(UsbProperties words, const QString& key, const QString& value)
{
    words.insert(key, value);
    return words;
}

UsbProperties without(UsbProperties words, const QString& key)
{
    words.remove(key);
    return words;
}

// A USB bus whose events the test raises by emitting the source's signal.
class Bus final : public UsbEventSource {
public:
    // Filled before the watcher is built, so that a row can begin with devices that were plugged
    // in earlier.
    QList<UsbProperties> present;
    QList<UsbProperties> presentDevices() const override { return present; }
};

// Records what a watcher tells, by the device's port.
struct Heard {
    // The lambdas hold this object's address and are tied to no receiver, so a Heard must stay
    // where it was made and no signal may come once it is gone.
    explicit Heard(UsbWatcher& watcher)
    {
        // Keeps what follows the last slash: a path that ends in /usb1/1-2 becomes "1-2". Captured
        // by value below, because it is a local of this constructor.
        const auto port = [](const QString& path) { return path.section(QLatin1Char('/'), -1); };
        QObject::connect(&watcher, &UsbWatcher::midiDeviceArrived, [this, port](const QString& path) {
            told << "arrived " + port(path);
        });
        QObject::connect(&watcher, &UsbWatcher::midiDeviceRemoved, [this, port](const QString& path) {
            told << "removed " + port(path);
        });
    }
    QStringList told;
};

// udev's interface lists of the devices below, in hex, and the kernel's
// INTERFACE of each of their interfaces, in decimal.
const QString KeyboardInterfaces = QStringLiteral(":010100:010300:");
const QString AudioControl = QStringLiteral("1/1/0");
// Audio class 1 with subclass 3 is MIDI streaming, the pair that makes a device count here. In the
// list above the same interface reads 010300, two hex digits to a field.
const QString MidiStreaming = QStringLiteral("1/3/0");
const QString AudioInterfaceInterfaces = QStringLiteral(":010100:010201:");
const QString AudioStreaming = QStringLiteral("1/2/1");
const QString StickInterfaces = QStringLiteral(":080650:");
// The two notations part at the last field: 80 in decimal is the 50 that ends 080650 in hex.
const QString MassStorage = QStringLiteral("8/6/80");
const QString HubInterfaces = QStringLiteral(":090000:");
const QString Hub = QStringLiteral("9/0/0");

} // namespace

TEST(UsbDeviceEvent, ReadsUdevsOwnWords)
{
    // The interface's words name a path below the device, yet the events expected of them carry
    // this device path, so that a device and its interfaces can be matched.
    const QString keyboard = usbDevicePath("1-2");
    const UsbProperties device = usbDeviceWords("add", "1-2");
    const UsbProperties interface = usbInterfaceWords("add", "1-2", 1, MidiStreaming);
    // This helper and the next change one value in otherwise valid words, so a row that fails
    // points at that value.
    const auto midiInterface = [&](const QString& value) { return with(interface, "INTERFACE", value); };
    const auto interfaceList = [&](const QString& value) { return with(device, "ID_USB_INTERFACES", value); };
    // A default event stands for words that are refused as a whole. Words with a good path but a
    // bad class or list still give an event, just without the MIDI mark.
    const UsbDeviceEvent none;
    const UsbDeviceEvent plainDevice{UsbAction::Add, keyboard, false, false};
    const UsbDeviceEvent midiDevice{UsbAction::Add, keyboard, false, true};
    const UsbDeviceEvent plainInterface{UsbAction::Add, keyboard, true, false};
    const UsbDeviceEvent midiInterfaceEvent{UsbAction::Add, keyboard, true, true};

    // The rows on numbers guard against lenient parsing. 257/3/0 would pass for class 1 if cut to
    // a byte, as 257 is 256 + 1, and "+1", "01" or " 1" would pass a forgiving number reader. In
    // the broken list, "0x0103" and "01 300" have the right six characters but are not all hex
    // digits. The list past its limit ends in a real MIDI entry, which must not count because the
    // whole is too long.
    const struct {
        const char* fixture;
        UsbProperties words;
        UsbDeviceEvent event;
    } cases[] = {
        // A MIDI keyboard: an audio control and a MIDI-streaming interface.
        {"keyboard, daemon", interfaceList(KeyboardInterfaces), midiDevice},
        {"keyboard, kernel", device, plainDevice},
        {"keyboard's audio control", midiInterface(AudioControl), plainInterface},
        {"keyboard's MIDI streaming", interface, midiInterfaceEvent},
        {"keyboard's MIDI streaming, daemon", with(interface, "ID_USB_INTERFACES", KeyboardInterfaces),
         midiInterfaceEvent},
        {"keyboard's MIDI streaming goes", usbInterfaceWords("remove", "1-2", 1, MidiStreaming),
         {UsbAction::Remove, keyboard, true, true}},
        {"keyboard goes, daemon", usbDeviceWords("remove", "1-2", KeyboardInterfaces),
         {UsbAction::Remove, keyboard, false, true}},
        {"keyboard's driver bound", usbInterfaceWords("bind", "1-2", 1, MidiStreaming),
         {UsbAction::Other, keyboard, true, true}},
        {"keyboard already there", usbDeviceWords("", "1-2", KeyboardInterfaces),
         {UsbAction::Other, keyboard, false, true}},
        {"upper-case hex", interfaceList(":0103FF:"), midiDevice},
        // An interface speaks for itself, a device through its list.
        {"audio control with the device's list", with(midiInterface(AudioControl), "ID_USB_INTERFACES", KeyboardInterfaces),
         plainInterface},
        {"device with an interface's class", with(device, "INTERFACE", MidiStreaming), plainDevice},
        // Audio without MIDI, a memory stick, a hub.
        {"audio interface, daemon", interfaceList(AudioInterfaceInterfaces), plainDevice},
        {"audio interface's streaming", midiInterface(AudioStreaming), plainInterface},
        {"memory stick, daemon", interfaceList(StickInterfaces), plainDevice},
        {"memory stick's storage", midiInterface(MassStorage), plainInterface},
        {"hub, daemon", interfaceList(HubInterfaces), plainDevice},
        {"hub's interface", midiInterface(Hub), plainInterface},
        // Words that only look like a MIDI interface.
        {"broken list", interfaceList(":0103:01030:xx0300:0x0103:0103000:01 300:"), plainDevice},
        {"list past its limit", interfaceList(QString(UsbInterfacesLimit, ':') + KeyboardInterfaces), plainDevice},
        {"huge list", interfaceList(QString(100000, '0')), plainDevice},
        {"two fields", midiInterface("1/3"), plainInterface},
        {"four fields", midiInterface("1/3/0/0"), plainInterface},
        {"empty field", midiInterface("1//3/0"), plainInterface},
        {"leading zero", midiInterface("01/3/0"), plainInterface},
        {"sign", midiInterface("+1/3/0"), plainInterface},
        {"negative protocol", midiInterface("1/3/-1"), plainInterface},
        {"protocol past a byte", midiInterface("1/3/256"), plainInterface},
        {"class past a byte", midiInterface("257/3/0"), plainInterface},
        {"spaces", midiInterface(" 1/3/0 "), plainInterface},
        {"new line", midiInterface("1/3/0\n"), plainInterface},
        {"letters", midiInterface("1/3/x"), plainInterface},
        {"full-width digits", midiInterface(QString::fromUtf8("１/３/０")), plainInterface},
        {"huge interface", midiInterface("1/3/" + QString(5000, '0')), plainInterface},
        {"no interface", without(interface, "INTERFACE"), plainInterface},
        // Not a USB device or interface, or no usable path.
        {"sound card", with(interface, "SUBSYSTEM", "sound"), none},
        {"no subsystem", without(interface, "SUBSYSTEM"), none},
        {"no device type", without(interface, "DEVTYPE"), none},
        {"endpoint", with(interface, "DEVTYPE", "usb_endpoint"), none},
        {"no path", without(interface, "DEVPATH"), none},
        {"relative path", with(device, "DEVPATH", "devices/usb1/1-2"), none},
        {"path ending in a slash", with(device, "DEVPATH", keyboard + "/"), none},
        {"interface without a device", with(interface, "DEVPATH", "/1-2:1.1"), none},
        {"huge path", with(interface, "DEVPATH", keyboard + "/" + QString(UsbPathLimit, '1')), none},
        {"nothing", {}, none},
    };
    // EXPECT rather than ASSERT, so one bad row does not hide the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(usbDeviceEvent(c.words), c.event) << c.fixture;
}

namespace {

// The events of a device's whole stay, as the kernel tells them without a
// daemon and as the daemon tells them: the device, then its interfaces, their
// drivers bound; on removal the drivers unbound, the interfaces, the device.
std::vector<UsbProperties> plugAndUnplug(const QString& port, QStringList interfaces, const QString& list = {})
{
    // The list goes into every event of the stay, as the daemon does it; left empty, it gives the
    // kernel's flavour, where an interface's class shows in its own events alone.
    std::vector<UsbProperties> events{usbDeviceWords("add", port, list)};
    for (int i = 0; i < interfaces.size(); ++i)
        events.push_back(usbInterfaceWords("add", port, i, interfaces[i], list));
    // A second loop, not a second push in the first one: every interface is added before any
    // driver is bound. The bind events must change nothing in what the watcher tells.
    for (int i = 0; i < interfaces.size(); ++i)
        events.push_back(usbInterfaceWords("bind", port, i, interfaces[i], list));
    events.push_back(usbDeviceWords("bind", port, list));
    // The second half starts here. With n interfaces each half has 2n + 2 events, so a keyboard
    // with two interfaces gives 6 and 6, and the test below can cut a stay in the middle.
    for (int i = 0; i < interfaces.size(); ++i)
        events.push_back(usbInterfaceWords("unbind", port, i, interfaces[i], list));
    for (int i = 0; i < interfaces.size(); ++i)
        events.push_back(usbInterfaceWords("remove", port, i, interfaces[i], list));
    events.push_back(usbDeviceWords("unbind", port, list));
    events.push_back(usbDeviceWords("remove", port, list));
    return events;
}

// Joins stretches of events in the order they are to be emitted; the first is taken by value and
// grown, so the named stays can be used again in other rows.
std::vector<UsbProperties> operator+(std::vector<UsbProperties> first, const std::vector<UsbProperties>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace

TEST(UsbWatcher, TellsEachMidiDeviceOnceAsItComesAndGoes)
{
    const QStringList keyboard{AudioControl, MidiStreaming};
    // The first half of a stay, up to the device's own bind event. This and removals hold only
    // while plugAndUnplug gives as many events for coming as for going, so an event added to one
    // half alone would shift the cut.
    const auto arrivals = [](const std::vector<UsbProperties>& events) {
        return std::vector<UsbProperties>(events.begin(), events.begin() + events.size() / 2);
    };
    const auto removals = [](const std::vector<UsbProperties>& events) {
        return std::vector<UsbProperties>(events.begin() + events.size() / 2, events.end());
    };
    const std::vector<UsbProperties> kernelKeyboard = plugAndUnplug("1-2", keyboard);
    const std::vector<UsbProperties> otherKeyboard = plugAndUnplug("1-4", keyboard);
    // Neither word makes a MIDI device: the interface has four fields instead of three, and the
    // list's entry has four digits instead of six.
    const UsbProperties hostile = usbInterfaceWords("add", "1-9", 0, "1/3/0/0", ":0103:");

    // Several rows need the watcher to remember. A kernel stay ends in a device removal without a
    // class, so "removed" can rest only on what was seen before, be it an event or a device in
    // present. Other rows need it to hold back: a daemon's keyboard shows as MIDI both in the
    // device's events and in the interface's, yet is told once. After a reconfiguration whose
    // interface has already gone, the device's own removal adds no third "removed".
    const struct {
        const char* fixture;
        QList<UsbProperties> present;
        std::vector<UsbProperties> events;
        QStringList heard;
    } cases[] = {
        {"keyboard, daemon", {}, plugAndUnplug("1-2", keyboard, KeyboardInterfaces), {"arrived 1-2", "removed 1-2"}},
        {"keyboard, kernel", {}, kernelKeyboard, {"arrived 1-2", "removed 1-2"}},
        // The kernel's removal of the device says nothing of its interfaces.
        {"keyboard, kernel, only the device's removal heard", {},
         arrivals(kernelKeyboard) + std::vector<UsbProperties>{usbDeviceWords("remove", "1-2")},
         {"arrived 1-2", "removed 1-2"}},
        {"keyboard there before the start, kernel",
         {usbDeviceWords("", "1-2"), usbInterfaceWords("", "1-2", 0, AudioControl),
          usbInterfaceWords("", "1-2", 1, MidiStreaming)},
         {usbDeviceWords("remove", "1-2")},
         {"removed 1-2"}},
        {"keyboard there before the start, daemon", {usbDeviceWords("", "1-2", KeyboardInterfaces)},
         removals(plugAndUnplug("1-2", keyboard, KeyboardInterfaces)), {"removed 1-2"}},
        {"keyboard's removal heard alone, daemon", {}, {usbDeviceWords("remove", "1-2", KeyboardInterfaces)},
         {"removed 1-2"}},
        {"keyboard plugged in twice", {}, kernelKeyboard + kernelKeyboard,
         {"arrived 1-2", "removed 1-2", "arrived 1-2", "removed 1-2"}},
        {"two keyboards", {}, arrivals(kernelKeyboard) + arrivals(otherKeyboard) + removals(kernelKeyboard)
                                  + removals(otherKeyboard),
         {"arrived 1-2", "arrived 1-4", "removed 1-2", "removed 1-4"}},
        // A new configuration takes the interfaces away and brings them back.
        {"keyboard reconfigured", {},
         {usbDeviceWords("add", "1-2"), usbInterfaceWords("add", "1-2", 1, MidiStreaming),
          usbInterfaceWords("remove", "1-2", 1, MidiStreaming), usbInterfaceWords("add", "1-2", 1, MidiStreaming),
          usbInterfaceWords("remove", "1-2", 1, MidiStreaming), usbDeviceWords("remove", "1-2")},
         {"arrived 1-2", "removed 1-2", "arrived 1-2", "removed 1-2"}},
        {"audio interface, kernel", {}, plugAndUnplug("1-3", {AudioControl, AudioStreaming}), {}},
        {"audio interface, daemon", {}, plugAndUnplug("1-3", {AudioControl, AudioStreaming}, AudioInterfaceInterfaces),
         {}},
        {"memory stick, kernel", {}, plugAndUnplug("2-1", {MassStorage}), {}},
        {"memory stick, daemon", {}, plugAndUnplug("2-1", {MassStorage}, StickInterfaces), {}},
        {"hub, kernel", {}, plugAndUnplug("1-1", {Hub}), {}},
        {"hub, daemon", {}, plugAndUnplug("1-1", {Hub}, HubInterfaces), {}},
        {"hostile words", {hostile, with(hostile, "DEVPATH", "/x")},
         {hostile, with(hostile, "ACTION", "remove"), with(hostile, "DEVTYPE", QString(5000, 'x')),
          without(usbInterfaceWords("add", "1-9", 1, MidiStreaming), "DEVTYPE"),
          with(usbInterfaceWords("remove", "1-9", 1, MidiStreaming), "SUBSYSTEM", "usb\n"),
          with(usbDeviceWords("add", "1-9", KeyboardInterfaces), "DEVPATH", "/" + QString(5000, 'p')),
          with(usbDeviceWords("add", "1-9", KeyboardInterfaces), "ACTION", "add" + QString(5000, ' ')),
          usbDeviceWords("add", "1-9", ":" + QString(9000, '1') + ":"), usbDeviceWords("remove", "1-9"), {}},
         {}},
    };
    // A new bus and a new watcher for each row, so no device remembered from one row can reach the
    // next.
    for (const auto& c : cases) {
        Bus bus;
        bus.present = c.present;
        // Built after present is set and before Heard listens. What a watcher might tell while it
        // is being built is not recorded, and the rows with devices already there expect a removal
        // without an arrival.
        UsbWatcher watcher(bus);
        Heard heard(watcher);
        // No event loop turns here, so the list is complete after the last emit only if the
        // watcher tells its signals during the emit itself.
        for (const UsbProperties& event : c.events)
            emit bus.eventReceived(event);
        // Joined into one string, so order and number count as well as content, and a failure
        // prints both sequences whole.
        EXPECT_EQ(str(heard.told.join(", ")), str(c.heard.join(", "))) << c.fixture;
    }
}

// No udev daemon and no USB bus here: the honest check is that the real
// source opens what it can, stays silent, and never fails.
TEST(UsbUdevEventSource, StartsQuietlyWhereNothingFires)
{
    UdevEventSource source;
    // The presence of /run/udev decides which flavour is expected. An empty kind passes too, for a
    // machine where no monitor could be opened.
    const QString expectedKind = QFileInfo::exists("/run/udev") ? "udev" : "kernel";
    EXPECT_TRUE(source.monitorKind() == expectedKind || source.monitorKind().isEmpty()) << str(source.monitorKind());
    // The loop may run zero times, as a machine without a USB bus has nothing to list; whatever is
    // listed must be of the usb subsystem.
    for (const UsbProperties& present : source.presentDevices())
        EXPECT_EQ(str(present.value("SUBSYSTEM")), "usb");

    UsbWatcher watcher(source);
    Heard heard(watcher);
    // Two turns of the event loop give anything already waiting, and anything that the first turn
    // queues, a chance to be heard before the list is checked.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.told.isEmpty());
}

// What `udevadm monitor --property` prints when an M-Audio Keystation 61 is
// plugged into port 1-2 and pulled out again: the daemon's events where udevd
// runs, the kernel's own where it does not (as on these machines).
namespace recorded {

// The first line is the monitor's heading, not a property, and replayed drops it. The literal is
// raw because ID_MODEL_ENC holds a backslash that must reach libudev as it stands; in a plain
// literal \x2061 would be read as an escape.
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

// Comes after the device's own event, whose list has already shown the MIDI interface, so it must
// not lead to a second arrival. The path's last part, 1-2:1.1, means configuration 1, interface 1
// of the device on port 1-2.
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

// The list of interfaces is still here on removal, so this one event is enough to know that a MIDI
// device has gone.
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

// Has no ID_USB_INTERFACES, and TYPE=0/0/0 means that the class is given by each interface, so
// nothing in this event tells a keyboard from a memory stick. SEQNUM is the same 5093 as in the
// daemon's event, since both speak of one uevent.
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

// As silent about MIDI as the arrival. In the kernel's replay it comes last, after the interface's
// removal has been told, and must not add a second one.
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

} // namespace recorded

// The kernel's events of the interfaces, which the recording above left out,
// and those of a memory stick, written as the kernel writes them: the keys of
// the daemon's interface event less the ones udevd adds.
namespace written {

// Audio class but subclass 1, so a watcher that looked at the class alone would already tell an
// arrival here.
const char* const KernelAudioControlAdd = R"(ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=763/2001/100
TYPE=0/0/0
INTERFACE=1/1/0
MODALIAS=usb:v0763p2001d0100dc00dsc00dp00ic01isc01ip00in00
SEQNUM=5094
)";

// The one arrival event in the kernel's replay that shows MIDI, so "arrived 1-2" hangs on its
// INTERFACE line. MODALIAS says the same in hex as ic01isc03ip00.
const char* const KernelMidiStreamingAdd = R"(ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=763/2001/100
TYPE=0/0/0
INTERFACE=1/3/0
MODALIAS=usb:v0763p2001d0100dc00dsc00dp00ic01isc03ip00in01
SEQNUM=5097
)";

// The interfaces go before the device: the sequence numbers run 5116, 5118 and then 5120 for the
// device itself.
const char* const KernelAudioControlRemove = R"(ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=763/2001/100
TYPE=0/0/0
INTERFACE=1/1/0
MODALIAS=usb:v0763p2001d0100dc00dsc00dp00ic01isc01ip00in00
SEQNUM=5116
)";

// Must keep the DEVPATH of the matching add, for the port in its parent path is what ties the two
// together.
const char* const KernelMidiStreamingRemove = R"(ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=763/2001/100
TYPE=0/0/0
INTERFACE=1/3/0
MODALIAS=usb:v0763p2001d0100dc00dsc00dp00ic01isc03ip00in01
SEQNUM=5118
)";

// On bus 2, so its port cannot be taken for the keyboard's. The kernel counts 128 minors to a bus:
// (2 - 1) * 128 + (3 - 1) = 130, where the keyboard, device 7 on bus 1, has 6.
const char* const KernelStickAdd = R"(ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-1
SUBSYSTEM=usb
MAJOR=189
MINOR=130
DEVNAME=bus/usb/002/003
DEVTYPE=usb_device
PRODUCT=781/5567/100
TYPE=0/0/0
BUSNUM=002
DEVNUM=003
SEQNUM=6001
)";

// INTERFACE is decimal and MODALIAS is hex, so the protocol is 80 in one and ip50 in the other.
const char* const KernelStorageAdd = R"(ACTION=add
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=781/5567/100
TYPE=0/0/0
INTERFACE=8/6/80
MODALIAS=usb:v0781p5567d0100dc00dsc00dp00ic08isc06ip50in00
SEQNUM=6002
)";

const char* const KernelStorageRemove = R"(ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0
SUBSYSTEM=usb
DEVTYPE=usb_interface
PRODUCT=781/5567/100
TYPE=0/0/0
INTERFACE=8/6/80
MODALIAS=usb:v0781p5567d0100dc00dsc00dp00ic08isc06ip50in00
SEQNUM=6040
)";

const char* const KernelStickRemove = R"(ACTION=remove
DEVPATH=/devices/pci0000:00/0000:00:14.0/usb2/2-1
SUBSYSTEM=usb
MAJOR=189
MINOR=130
DEVNAME=bus/usb/002/003
DEVTYPE=usb_device
PRODUCT=781/5567/100
TYPE=0/0/0
BUSNUM=002
DEVNUM=003
SEQNUM=6041
)";

} // namespace written

namespace {

// Lets a unique_ptr drop the reference that udev_new gave; the pointer type does not call it for
// null.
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
    // A copy that owns its bytes, because environment entries are char* and the recordings are
    // constant.
    QList<QByteArray> lines = QByteArray(recording).split('\n');
    // Keeps the KEY=value lines. The heading goes by its first word and the empty piece after the
    // last newline goes for want of an equals sign.
    lines.removeIf([](const QByteArray& line) { return !line.contains('=') || line.startsWith("UDEV") || line.startsWith("KERNEL"); });
    std::vector<char*> variables;
    // By reference, so that each pointer leads into lines itself and not into a loop copy. From
    // here until the environment is put back, lines must not be changed. QByteArray ends its data
    // with a zero byte, which makes each line a C string.
    for (QByteArray& line : lines)
        variables.push_back(line.data());
    // Readers of environ stop at a null pointer; without it they would run past the vector.
    variables.push_back(nullptr);
    // The swap is for the whole process, so it spans just the one call, and no other thread may
    // read the environment meanwhile. Putting the old pointer back before returning is essential,
    // since variables dies with this function.
    char** const own = environ;
    environ = variables.data();
    udev_device* device = udev_device_new_from_environment(context);
    environ = own;
    // Holds null if libudev could not build a device; the caller asserts on that before it uses
    // the pointer.
    return std::unique_ptr<udev_device, UdevDeviceUnref>(device);
}

} // namespace

TEST(UsbUdevEventSource, ReplayedArrivalAndRemovalOfAMidiKeyboard)
{
    // Declared outside the loop, so the context outlives the devices made from it.
    std::unique_ptr<udev, UdevUnref> context(udev_new());
    ASSERT_TRUE(context);

    const struct {
        const char* flavour;
        std::vector<const char*> events;
        QStringList heard;
    } cases[] = {
        {"udev daemon", {recorded::UdevAdd, recorded::UdevInterfaceAdd, recorded::UdevRemove},
         {"arrived 1-2", "removed 1-2"}},
        // The device's own events say nothing of its interfaces; each
        // interface tells its class in an event of its own.
        {"kernel",
         {recorded::KernelAdd, written::KernelAudioControlAdd, written::KernelMidiStreamingAdd,
          written::KernelAudioControlRemove, written::KernelMidiStreamingRemove, recorded::KernelRemove},
         {"arrived 1-2", "removed 1-2"}},
        {"kernel, memory stick",
         {written::KernelStickAdd, written::KernelStorageAdd, written::KernelStorageRemove, written::KernelStickRemove},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flavour);
        // The real source, but fed by hand through takeEvent, so the step from a udev_device to
        // the watcher's signals is tested without a device being plugged in.
        UdevEventSource source;
        UsbWatcher watcher(source);
        Heard heard(watcher);
        for (const char* event : c.events) {
            auto device = replayed(context.get(), event);
            // Leaves the whole test at the first recording that cannot be replayed, with its text
            // in the message and the flavour from the trace.
            ASSERT_TRUE(device) << event;
            // Only lends the device: the unique_ptr still owns it and drops it at the end of this
            // turn.
            source.takeEvent(device.get());
        }
        EXPECT_EQ(str(heard.told.join(", ")), str(c.heard.join(", ")));
    }
}
