#include "midi/UdevEventSource.h"

#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <libudev.h>

#include <memory>

namespace notara::midi {

namespace {

constexpr qsizetype MaxValueBytes = 4096;
// Far more than a machine has USB devices and interfaces.
constexpr qsizetype MaxPresent = 1024;
// Events taken per wake-up; the notifier fires again while more wait, so a
// burst cannot hold up the window.
constexpr int MaxEventsPerWake = 64;

struct DeviceUnref {
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
using DevicePtr = std::unique_ptr<udev_device, DeviceUnref>;

struct EnumerateUnref {
    void operator()(udev_enumerate* enumerate) const { udev_enumerate_unref(enumerate); }
};
using EnumeratePtr = std::unique_ptr<udev_enumerate, EnumerateUnref>;

QString textOf(const char* text)
{
    return QString::fromUtf8(text, static_cast<qsizetype>(qstrnlen(text, MaxValueBytes)));
}

// What tells a USB MIDI device from another, as the event or the udev
// database says it; nothing is read from sysfs.
UsbProperties wordsOf(udev_device* device)
{
    UsbProperties words;
    const auto add = [&words](const char* name, const char* value) {
        if (value)
            words.insert(QLatin1String(name), textOf(value));
    };
    add("ACTION", udev_device_get_action(device));
    add("SUBSYSTEM", udev_device_get_subsystem(device));
    add("DEVTYPE", udev_device_get_devtype(device));
    add("DEVPATH", udev_device_get_devpath(device));
    add("INTERFACE", udev_device_get_property_value(device, "INTERFACE"));
    add("ID_USB_INTERFACES", udev_device_get_property_value(device, "ID_USB_INTERFACES"));
    return words;
}

} // namespace

UdevEventSource::UdevEventSource(QObject* parent)
    : UsbEventSource(parent)
{
    m_udev = udev_new();
    if (m_udev)
        openMonitor();
}

UdevEventSource::~UdevEventSource()
{
    delete m_notifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void UdevEventSource::openMonitor()
{
    // Without a daemon the "udev" monitor opens but never hears anything.
    const char* kind = QFileInfo::exists(QStringLiteral("/run/udev")) ? "udev" : "kernel";
    m_monitor = udev_monitor_new_from_netlink(m_udev, kind);
    if (!m_monitor)
        return;
    // Filtering is done here: on the kernel monitor a libudev filter lets
    // nothing through.
    const int fd = udev_monitor_enable_receiving(m_monitor) < 0 ? -1 : udev_monitor_get_fd(m_monitor);
    if (fd < 0) {
        udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        return;
    }
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdevEventSource::readEvents);
    m_monitorKind = QLatin1String(kind);
}

QList<UsbProperties> UdevEventSource::presentDevices() const
{
    QList<UsbProperties> present;
    EnumeratePtr enumerate(m_udev ? udev_enumerate_new(m_udev) : nullptr);
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "usb") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return present;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        if (present.size() >= MaxPresent)
            break;
        const char* path = udev_list_entry_get_name(entry);
        DevicePtr device(path ? udev_device_new_from_syspath(m_udev, path) : nullptr);
        if (device)
            present << wordsOf(device.get());
    }
    return present;
}

void UdevEventSource::readEvents()
{
    const QPointer<UdevEventSource> alive(this);
    for (int i = 0; i < MaxEventsPerWake; ++i) {
        DevicePtr device(udev_monitor_receive_device(m_monitor));
        if (!device)
            return;
        takeEvent(device.get());
        // cppcheck-suppress knownConditionTrueFalse ; a handler of the signal may destroy this source
        if (!alive)
            return;
    }
}

void UdevEventSource::takeEvent(udev_device* device)
{
    // The kernel monitor hears every subsystem.
    if (device && qstrcmp(udev_device_get_subsystem(device), "usb") == 0)
        emit eventReceived(wordsOf(device));
}

} // namespace notara::midi
