#include "midi/UsbWatcher.h"

namespace notara::midi {

namespace {

// Far more than a machine has USB devices; a flood of made-up paths cannot
// grow the memory beyond it.
constexpr qsizetype MaxRemembered = 256;

} // namespace

UsbWatcher::UsbWatcher(UsbEventSource& source, QObject* parent)
    : QObject(parent)
{
    for (const UsbProperties& present : source.presentDevices()) {
        const UsbDeviceEvent event = usbDeviceEvent(present);
        if (event.midiStreaming && !event.devicePath.isEmpty())
            remember(event.devicePath, Told::Arrival);
    }
    // With this object as the context, destroying it disconnects.
    connect(&source, &UsbEventSource::eventReceived, this, &UsbWatcher::takeEvent);
}

UsbWatcher::~UsbWatcher() = default;

void UsbWatcher::remember(const QString& devicePath, Told told)
{
    if (m_midiDevices.size() < MaxRemembered || m_midiDevices.contains(devicePath))
        m_midiDevices.insert(devicePath, told);
}

void UsbWatcher::takeEvent(const UsbProperties& properties)
{
    const UsbDeviceEvent event = usbDeviceEvent(properties);
    if (event.devicePath.isEmpty())
        return;
    const auto known = m_midiDevices.constFind(event.devicePath);
    const bool arrivalTold = known != m_midiDevices.cend() && *known == Told::Arrival;

    if (event.action == UsbAction::Add) {
        // A device that arrives is a new one, whatever was missed of one
        // before it in the same place.
        if (!event.ofInterface)
            m_midiDevices.remove(event.devicePath);
        // With a daemon the device names its MIDI interface, and the
        // interface itself follows: told once.
        if (event.midiStreaming && (!arrivalTold || !event.ofInterface)) {
            remember(event.devicePath, Told::Arrival);
            emit midiDeviceArrived(event.devicePath);
        }
    } else if (event.action == UsbAction::Remove) {
        if (event.ofInterface) {
            // The interfaces go before their device, and the kernel's
            // removal of an interface still names its class.
            if (event.midiStreaming && (arrivalTold || known == m_midiDevices.cend())) {
                remember(event.devicePath, Told::Removal);
                emit midiDeviceRemoved(event.devicePath);
            }
        } else {
            const bool unknown = known == m_midiDevices.cend();
            m_midiDevices.remove(event.devicePath);
            if (arrivalTold || (unknown && event.midiStreaming))
                emit midiDeviceRemoved(event.devicePath);
        }
    }
}

} // namespace notara::midi
