#include "midi/UdevEventSource.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <libudev.h>

#include <memory>

namespace notara::midi {

namespace {

constexpr int MaxProperties = 256;
constexpr qsizetype MaxValueBytes = 4096;
constexpr qint64 MaxDescriptorBytes = qint64{64} * 1024;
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
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(qstrnlen(text, MaxValueBytes))) : QString();
}

bool isUsbDevice(udev_device* device)
{
    return qstrcmp(udev_device_get_subsystem(device), "usb") == 0
        && qstrcmp(udev_device_get_devtype(device), "usb_device") == 0;
}

QString keyOf(const QString& deviceName)
{
    const UsbDeviceNameParts parts = splitUsbDeviceName(deviceName);
    return parts.hardwareId + QLatin1Char('#') + parts.instanceId;
}

// What the event or the udev database says, without touching sysfs.
UsbProperties propertiesOf(udev_device* device)
{
    UsbProperties properties;
    int count = 0;
    for (udev_list_entry* entry = udev_device_get_properties_list_entry(device); entry && count < MaxProperties;
         entry = udev_list_entry_get_next(entry), ++count) {
        const QString name = textOf(udev_list_entry_get_name(entry));
        if (!name.isEmpty())
            properties.insert(name, textOf(udev_list_entry_get_value(entry)));
    }
    if (const char* subsystem = udev_device_get_subsystem(device))
        properties.insert(QStringLiteral("SUBSYSTEM"), textOf(subsystem));
    if (const char* devpath = udev_device_get_devpath(device))
        properties.insert(QStringLiteral("DEVPATH"), textOf(devpath));
    return properties;
}

void addAttributes(udev_device* device, UsbProperties& properties, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (const char* value = udev_device_get_sysattr_value(device, name))
            properties.insert(QStringLiteral("ATTR{%1}").arg(QLatin1String(name)), textOf(value));
    }
}

// A device still in sysfs: its properties, its own strings and, without a
// udev daemon to list them, its interfaces read from its descriptors.
UsbProperties presentPropertiesOf(udev_device* device, const QString& sysfs)
{
    UsbProperties properties = propertiesOf(device);
    addAttributes(device, properties, {"idVendor", "idProduct", "product", "manufacturer", "serial"});
    const QString interfaces = QStringLiteral("ID_USB_INTERFACES");
    if (properties.value(interfaces).isEmpty()) {
        const QString devpath = textOf(udev_device_get_devpath(device));
        QFile descriptors(sysfs + devpath + QStringLiteral("/descriptors"));
        if (descriptors.open(QIODevice::ReadOnly)) {
            const QString found = usbInterfacesFromDescriptors(descriptors.read(MaxDescriptorBytes));
            if (!found.isEmpty())
                properties.insert(interfaces, found);
        }
    }
    return properties;
}

// The first disk below the device, if it carries one.
UsbProperties storageOf(udev* context, udev_device* device)
{
    EnumeratePtr enumerate(udev_enumerate_new(context));
    if (!enumerate || udev_enumerate_add_match_parent(enumerate.get(), device) < 0
        || udev_enumerate_add_match_subsystem(enumerate.get(), "block") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return {};
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        const char* path = udev_list_entry_get_name(entry);
        DevicePtr child(path ? udev_device_new_from_syspath(context, path) : nullptr);
        if (child && qstrcmp(udev_device_get_devtype(child.get()), "disk") == 0) {
            UsbProperties storage = propertiesOf(child.get());
            addAttributes(child.get(), storage, {"device/vendor", "device/model"});
            return storage;
        }
    }
    return {};
}

} // namespace

UdevEventSource::UdevEventSource(QObject* parent, QString sysfs)
    : UsbEventSource(parent)
    , m_sysfs(std::move(sysfs))
{
    m_udev = udev_new();
    if (!m_udev)
        return;
    // The monitor first, so a device that comes while the present ones are
    // listed is still heard of.
    openMonitor();
    rememberPresentDevices();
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

void UdevEventSource::rememberPresentDevices()
{
    EnumeratePtr enumerate(udev_enumerate_new(m_udev));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "usb") < 0
        || udev_enumerate_scan_devices(enumerate.get()) < 0)
        return;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        const char* path = udev_list_entry_get_name(entry);
        DevicePtr device(path ? udev_device_new_from_syspath(m_udev, path) : nullptr);
        if (!device || !isUsbDevice(device.get()))
            continue;
        Known known{{presentPropertiesOf(device.get(), m_sysfs), {}}, textOf(path), true};
        const QString name = usbDeviceName(known.properties.device);
        if (!name.isEmpty())
            m_known.insert(keyOf(name), known);
    }
}

void UdevEventSource::readEvents()
{
    const QPointer<UdevEventSource> alive(this);
    for (int i = 0; i < MaxEventsPerWake; ++i) {
        DevicePtr device(udev_monitor_receive_device(m_monitor));
        if (!device)
            return;
        takeEvent(device.get());
        // cppcheck-suppress knownConditionTrueFalse ; a handler of the signals may destroy this source
        if (!alive)
            return;
    }
}

void UdevEventSource::takeEvent(udev_device* device)
{
    if (!device || !isUsbDevice(device))
        return;
    const QByteArray action(udev_device_get_action(device));
    if (action == "add") {
        Known known{{presentPropertiesOf(device, m_sysfs), {}}, textOf(udev_device_get_syspath(device)), true};
        const QString name = usbDeviceName(known.properties.device);
        if (name.isEmpty())
            return;
        m_known.insert(keyOf(name), known);
        emit deviceArrived(name);
    } else if (action == "remove") {
        // Only the event itself: the device's sysfs folder is gone.
        const UsbProperties event = propertiesOf(device);
        const QString devpath = event.value(QStringLiteral("DEVPATH"));
        Known known;
        for (auto it = m_known.begin(); it != m_known.end(); ++it) {
            if (it->properties.device.value(QStringLiteral("DEVPATH")) == devpath) {
                known = *it;
                m_known.erase(it);
                break;
            }
        }
        known.properties.device.insert(event);
        known.present = false;
        const QString name = usbDeviceName(known.properties.device);
        if (name.isEmpty())
            return;
        const QString key = keyOf(name);
        m_known.insert(key, known);
        const QPointer<UdevEventSource> alive(this);
        emit deviceRemoved(name);
        // cppcheck-suppress knownConditionTrueFalse ; a handler of the signal may destroy this source
        if (!alive)
            return;
        m_known.remove(key);
    }
}

UsbDeviceProperties UdevEventSource::deviceProperties(const QString& hardwareId, const QString& instanceId) const
{
    const auto it = m_known.find(hardwareId + QLatin1Char('#') + instanceId);
    if (it == m_known.end())
        return {};
    if (it->present && m_udev) {
        // Looked at afresh: a storage device's disk shows up some time after
        // the device itself.
        DevicePtr device(udev_device_new_from_syspath(m_udev, it->syspath.toUtf8().constData()));
        if (device && isUsbDevice(device.get()))
            it->properties = {presentPropertiesOf(device.get(), m_sysfs), storageOf(m_udev, device.get())};
    }
    return it->properties;
}

} // namespace notara::midi
