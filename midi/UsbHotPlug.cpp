#include "midi/UsbHotPlug.h"

#include "core/Timers.h"
#include "midi/MidiDevices.h"
#include "midi/UsbWatcher.h"

namespace notara::midi {

UsbHotPlug::UsbHotPlug(UsbEventSource* source, MidiDevices& devices, ErrorReporter report, QObject* parent)
    : QObject(parent)
    , m_devices(devices)
    , m_report(std::move(report))
    , m_retry(makePreciseTimer(this, "hotPlugRetryTimer", 1000))
{
    connect(m_retry, &QTimer::timeout, this, [this] { runReporting(m_report, [&] { onRetryTick(); }); });
    if (!source)
        return;
    m_watcher = std::make_unique<UsbWatcher>(*source);
    connect(m_watcher.get(), &UsbWatcher::midiDeviceArrived, this,
            [this] { runReporting(m_report, [&] { onMidiDeviceArrived(); }); });
    connect(m_watcher.get(), &UsbWatcher::midiDeviceRemoved, this,
            [this] { runReporting(m_report, [&] { onMidiDeviceRemoved(); }); });
}

UsbHotPlug::~UsbHotPlug() = default;

void UsbHotPlug::stopWatching()
{
    m_watcher.reset();
}

void UsbHotPlug::onMidiDeviceArrived()
{
    // The device's MIDI port appears some time after the device; the timer
    // retries until it is listed.
    enableTimer(m_retry);
}

void UsbHotPlug::onMidiDeviceRemoved()
{
    m_devices.disconnectDevices();
}

void UsbHotPlug::onRetryTick()
{
    if ((m_busy && m_busy()) || m_devices.preparing())
        return;
    // A box shown by a tick runs an event loop of its own, in which the timer
    // ticks again: those ticks wait until it is closed, so boxes never pile up.
    if (m_connecting)
        return;
    m_connecting = true;
    runReporting(m_report, [&] {
        m_devices.listDevices();
        m_devices.connectDevices();
        // Stopped only after both succeeded, so a tick that fails is retried.
        if (m_devices.inputPresent())
            m_retry->stop();
    });
    m_connecting = false;
}

} // namespace notara::midi
