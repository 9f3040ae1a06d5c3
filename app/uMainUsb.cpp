// The USB hot-plug share of the main window: a MIDI device that arrives is
// connected by a timer that retries until an input shows up; one that goes
// disconnects the ports.
#include "app/MainWindow.h"

#include "midi/MidiBackend.h"
#include "midi/UsbWatcher.h"

#include <QTimer>

namespace notara::app {

namespace {

bool isUsbMidi(const QString& locationInformation)
{
    return locationInformation.contains(QLatin1String("usb midi"), Qt::CaseInsensitive);
}

} // namespace

void MainWindow::createUsbWatcher()
{
    if (!m_platform.usb)
        return;
    m_usbWatcher = std::make_unique<midi::UsbWatcher>(*m_platform.usb);
    m_usbWatcher->OnDeviceArrival = [this](QObject* sender, const QString& description,
                                           const QString& storageDescription, const QString& storageFriendlyName,
                                           const QString& locationInformation) {
        guarded([&] {
            UsbDeviceArrived(sender, description, storageDescription, storageFriendlyName, locationInformation);
        });
    };
    m_usbWatcher->OnDeviceRemoval = [this](QObject* sender, const QString& description,
                                           const QString& storageDescription, const QString& storageFriendlyName,
                                           const QString& locationInformation) {
        guarded([&] {
            UsbDeviceRemoved(sender, description, storageDescription, storageFriendlyName, locationInformation);
        });
    };
}

void MainWindow::UsbDeviceArrived(QObject*, const QString&, const QString&, const QString&,
                                 const QString& locationInformation)
{
    // The device's MIDI port appears some time after the device; the timer
    // retries until it is listed.
    if (isUsbMidi(locationInformation))
        enableTimer(tmrAutoConnMidi);
}

void MainWindow::UsbDeviceRemoved(QObject*, const QString&, const QString&, const QString&,
                                 const QString& locationInformation)
{
    if (isUsbMidi(locationInformation))
        DisconnectMidi();
}

void MainWindow::tmrAutoConnMidiTimer()
{
    // Ticks that fall due while the MIDI service is still being prepared
    // would wait for it on this thread; the connection that follows the
    // preparation lists the devices anyway.
    if (m_midiConnectPending || (m_platform.midi && m_platform.midi->preparing()))
        return;
    // A box shown by a tick runs an event loop of its own, in which the timer
    // ticks again: those ticks wait until it is closed, so boxes never pile up.
    if (m_autoConnecting)
        return;
    m_autoConnecting = true;
    guarded([&] {
        ListMidiDevices();
        ConnectMidi();
        // Stopped only after both succeeded, so a tick that fails is retried.
        if (m_state.midiInputPresent)
            tmrAutoConnMidi->stop();
    });
    m_autoConnecting = false;
}

} // namespace notara::app
