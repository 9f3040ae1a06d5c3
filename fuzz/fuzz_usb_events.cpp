// udev's events come from the kernel and udevd, and part of what they say
// from the device itself; any of it may be junk. Each input is text in the
// form `udevadm monitor --property` prints: KEY=VALUE lines, a blank line
// between events. An event without ACTION is a device that is already there
// when the watcher starts; the others are replayed in order.

#include "midi/UsbDeviceEvent.h"
#include "midi/UsbEventSource.h"
#include "midi/UsbWatcher.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace notara::midi;

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    (void)std::fprintf(stderr, "fuzz_usb_events: %s\n[%s]\n", what, detail.left(200).toUtf8().constData());
    std::abort();
}

// The bus only holds the devices already there; later events are sent by emitting its inherited
// eventReceived signal by hand.
class Bus final : public UsbEventSource {
public:
    QList<UsbProperties> present;
    QList<UsbProperties> presentDevices() const override { return present; }
};

QList<UsbProperties> eventsOf(const QString& text)
{
    QList<UsbProperties> events;
    UsbProperties event;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The first '=' splits the line, so a value may hold more of them. A line such as "=x" has
        // no key: it is dropped, and as it isn't blank it doesn't end the event either.
        if (equals > 0) {
            event.insert(line.left(equals), line.mid(equals + 1));
        } else if (line.isEmpty() && !event.isEmpty()) {
            events << event;
            event.clear();
        }
    }
    // The last event needs no blank line after it.
    if (!event.isEmpty())
        events << event;
    return events;
}

// The same reading, put another way: a MIDI interface of class 1, subclass 3
// in the kernel's decimal or in udev's hex list.
UsbDeviceEvent expectedEvent(const UsbProperties& words)
{
    // Decimal 0 to 255 without leading zeros: "7" and "255" match, "07" and "256" do not.
    static const QRegularExpression byte(QStringLiteral("^(0|[1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-5])$"));
    // The entry must fill its place between colons: ":010100:010300:" matches at its second entry,
    // while "0103000" does not match.
    static const QRegularExpression listed(QStringLiteral("(^|:)0103[0-9a-fA-F]{2}(?=:|$)"));
    UsbDeviceEvent event;
    const QString path = words.value(QStringLiteral("DEVPATH"));
    const QString type = words.value(QStringLiteral("DEVTYPE"));
    // A bare "/" both starts and ends with a slash, so it is refused here too.
    if (words.value(QStringLiteral("SUBSYSTEM")) != QLatin1String("usb") || path.size() > UsbPathLimit
        || !path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/')))
        return event;
    if (type == QLatin1String("usb_device")) {
        event.devicePath = path;
        // The list is cut before it is searched, so an entry beyond the limit does not count.
        event.midiStreaming =
            words.value(QStringLiteral("ID_USB_INTERFACES")).left(UsbInterfacesLimit).contains(listed);
    } else if (type == QLatin1String("usb_interface")) {
        // The interface is reported under its parent device: "/devices/usb1/1-2/1-2:1.0" becomes
        // "/devices/usb1/1-2".
        event.devicePath = path.section(QLatin1Char('/'), 0, -2);
        event.ofInterface = true;
        const QStringList fields = words.value(QStringLiteral("INTERFACE")).split(QLatin1Char('/'));
        event.midiStreaming = fields.size() == 3 && fields[0] == QLatin1String("1") && fields[1] == QLatin1String("3")
            && byte.match(fields[2]).hasMatch();
    }
    // An interface path such as "/x" has no parent left. A fresh event is returned so that the
    // interface and MIDI flags set above do not survive without a path.
    if (event.devicePath.isEmpty())
        return {};
    const QString action = words.value(QStringLiteral("ACTION"));
    // A missing ACTION also ends up as Other.
    event.action = action == QLatin1String("add")      ? UsbAction::Add
                   : action == QLatin1String("remove") ? UsbAction::Remove
                                                       : UsbAction::Other;
    return event;
}

void checkReading(const UsbProperties& words, const UsbDeviceEvent& event)
{
    const UsbDeviceEvent expected = expectedEvent(words);
    if (event.devicePath != expected.devicePath || event.action != expected.action
        || event.ofInterface != expected.ofInterface || event.midiStreaming != expected.midiStreaming)
        fail("usbDeviceEvent disagrees with the reference reading", words.value(QStringLiteral("DEVPATH")));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Bus bus;
    QList<UsbProperties> replayed;
    // The devices there now, by path, whose arrival counts as told.
    QSet<QString> arrived;
    QSet<QString> seen;
    for (const UsbProperties& words : eventsOf(text)) {
        const UsbDeviceEvent event = usbDeviceEvent(words);
        checkReading(words, event);
        // Ignored events add the empty path to this set, so the count can only err towards
        // treating the devices as many.
        seen.insert(event.devicePath);
        if (!words.contains(QStringLiteral("ACTION"))) {
            bus.present << words;
            // A device and its interfaces share one device path, so either can mark it as arrived.
            if (event.midiStreaming)
                arrived.insert(event.devicePath);
        } else {
            replayed << words;
        }
    }
    arrived.remove(QString());

    // The bus is filled before the watcher is built on it, so presentDevices() is complete
    // whenever the watcher asks.
    UsbWatcher watcher(bus);
    QStringList told;
    // These connections are direct, so what the watcher tells during an emit is in the list when
    // the emit returns. They are made after construction, so arrivals told by the constructor
    // would go unheard.
    QObject::connect(&watcher, &UsbWatcher::midiDeviceArrived, [&](const QString& path) { told << "+" + path; });
    QObject::connect(&watcher, &UsbWatcher::midiDeviceRemoved, [&](const QString& path) { told << "-" + path; });
    // Past this many devices the watcher may forget one.
    const bool fewDevices = seen.size() < 256;

    for (const UsbProperties& words : replayed) {
        const UsbDeviceEvent event = usbDeviceEvent(words);
        const QString& path = event.devicePath;
        // Taken before this event changes the set, because the rules below compare with the state
        // the event met.
        const bool wasArrived = arrived.contains(path);
        told.clear();
        emit bus.eventReceived(words);
        if (told.size() > 1)
            fail("one event told twice", told.join(QLatin1Char(' ')));
        const QString heard = told.value(0);
        // A device's own add starts it afresh: if it tells no arrival, a MIDI interface that
        // follows must tell one. If it does tell one, the branch below puts the path back.
        if (event.action == UsbAction::Add && !event.ofInterface)
            arrived.remove(path);
        if (heard.startsWith(QLatin1Char('+'))) {
            if (heard.mid(1) != path || event.action != UsbAction::Add || !event.midiStreaming)
                fail("an arrival told for an event without a MIDI interface", heard);
            // With two MIDI interfaces on one device, the first add tells the arrival and the
            // second must stay silent. A watcher that has forgotten the device may tell it again,
            // hence the limit on devices.
            if (fewDevices && event.ofInterface && wasArrived)
                fail("an interface told an arrival told already", heard);
            arrived.insert(path);
        } else if (heard.startsWith(QLatin1Char('-'))) {
            if (heard.mid(1) != path || event.action != UsbAction::Remove)
                fail("a removal told for an event that removes nothing", heard);
            // A removal is allowed when the event itself shows MIDI, or when a whole device known
            // to have arrived goes away. Losing a non-MIDI interface is no reason for one.
            if (!event.midiStreaming && !(wasArrived && !event.ofInterface))
                fail("a removal told for a device that was not MIDI", heard);
            // Once a MIDI interface's removal is told, the device's own removal may pass in
            // silence, as the path is no longer in the set.
            arrived.remove(path);
        } else if (event.midiStreaming && event.action == UsbAction::Add && (!event.ofInterface || !wasArrived)) {
            // Silence is checked as well. A device's own add with MIDI must be told even if its
            // path had already arrived; an interface's add only if it had not.
            fail("a MIDI device's arrival not told", path);
        } else if (fewDevices && wasArrived && event.action == UsbAction::Remove
                   && (event.midiStreaming || !event.ofInterface)) {
            fail("a MIDI device's removal not told", path);
        }
        // The device is gone whether or not anything was told, so a later interface add on the
        // same path counts as new.
        if (event.action == UsbAction::Remove && !event.ofInterface)
            arrived.remove(path);
    }
    return 0;
}
