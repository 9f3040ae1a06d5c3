#pragma once

#include "midi/UsbDeviceEvent.h"
#include "midi/UsbEventSource.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace notara::midi {

// Watches USB devices and tells when one with a MIDI-streaming interface
// arrives or goes, once each, by its path below /sys. Destroying the watcher
// ends the notifications.
class UsbWatcher : public QObject {
    Q_OBJECT
public:
    explicit UsbWatcher(UsbEventSource& source, QObject* parent = nullptr);
    ~UsbWatcher() override;

    // One event in udev's words; the source's own come through here.
    void takeEvent(const UsbProperties& properties);

signals:
    void midiDeviceArrived(const QString& devicePath);
    void midiDeviceRemoved(const QString& devicePath);

private:
    enum class Told {
        Arrival,
        // Its MIDI interface went: the device's own removal is still to come.
        Removal,
    };

    void remember(const QString& devicePath, Told told);

    // The MIDI devices, by path. Without a udev daemon the device's own
    // removal says nothing of its interfaces: this tells it was MIDI.
    QHash<QString, Told> m_midiDevices;
};

} // namespace notara::midi
