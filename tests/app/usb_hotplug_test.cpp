#include "app/uMain.h"
#include "midi/MidiPorts.h"
#include "midi/uUSBClass.h"
#include "support/FakePlatform.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::TMainForm;
using notara::midi::MidiConnection;
using notara::testing::FakePlatform;

namespace {

const QString Keyboard = QStringLiteral(R"(\\?\USB#VID_0763&PID_2001#1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed})");
const QString Mouse = QStringLiteral(R"(\\?\USB#VID_046D&PID_C077#1-3#{a5dcbf10-6530-11d2-901f-00c04fb951ed})");

// A main window over a USB bus that knows a MIDI keyboard and a mouse, and
// a MIDI service with a synthesizer and, at first, no input.
struct UsbRig {
    UsbRig()
    {
        fake.midi.outputs = {"Synth"};
        fake.usb.devices[{"VID_0763&PID_2001", "1-2"}] = {
            {{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2"},
             {"ID_MODEL", "Keystation_61"},
             {"ID_USB_INTERFACES", ":010100:010300:"}},
            {}};
        fake.usb.devices[{"VID_046D&PID_C077", "1-3"}] = {
            {{"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-3"}, {"ID_USB_INTERFACES", ":030102:"}}, {}};
        form = std::make_unique<TMainForm>(fake.platform);
    }

    QTimer* timer() { return form->findChild<QTimer*>(QStringLiteral("tmrAutoConnMidi")); }

    QString summary()
    {
        const QString status = form->findChild<QLabel*>(QStringLiteral("lblMidiStatus"))->text();
        const QString statusName = status == MidiConnection::connectedText()    ? "connected"
                                   : status == MidiConnection::removedText()    ? "removed"
                                   : status == MidiConnection::noKeyboardText() ? "no keyboard"
                                                                                : status;
        const bool outputOpen = form->midiOutputPort()->isOpen();
        const QString output = outputOpen != form->state().MidiOutputOpen ? "mixed" : outputOpen ? "open" : "closed";
        return QStringLiteral("timer %1 | input %2 | output %3 | status %4 | boxes %5")
            .arg(timer()->isActive() ? QStringLiteral("on %1").arg(timer()->interval()) : QStringLiteral("off"),
                 form->midiInputPort()->isOpen() ? "open" : "closed", output, statusName)
            .arg(fake.dialogs.shown.size());
    }

    FakePlatform fake;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST(UsbHotPlug, WalksTheStateTable)
{
    const struct {
        const char* action; // the text after "arrive:" or "remove:" goes to the handler itself
        const char* expected;
    } steps[] = {
        {"start", "timer off | input closed | output open | status no keyboard | boxes 0"},
        {"arrive mouse", "timer off | input closed | output open | status no keyboard | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        // The keyboard's port is not listed yet: the timer keeps trying.
        {"tick", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        {"plug input", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        // A running timer keeps running with its period; letter case does not matter.
        {"arrive:usb midi device on port 1-2", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        {"tick", "timer off | input open | output open | status connected | boxes 0"},
        {"arrive:USB device on port 1-3", "timer off | input open | output open | status connected | boxes 0"},
        {"remove mouse", "timer off | input open | output open | status connected | boxes 0"},
        {"remove keyboard", "timer off | input closed | output closed | status removed | boxes 0"},
        {"unplug synth", "timer off | input closed | output closed | status removed | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output closed | status removed | boxes 0"},
        {"tick", "timer off | input open | output closed | status connected | boxes 0"},
        // With the output already closed only the input closes; the status stays.
        {"remove:Port_#0002.Hub_#0001 (Usb Midi)", "timer off | input closed | output closed | status connected | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output closed | status connected | boxes 0"},
        {"tick", "timer off | input open | output closed | status connected | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input open | output closed | status connected | boxes 0"},
        // A tick that fails shows its error and is tried again.
        {"fail close", "timer on 1000 | input open | output closed | status connected | boxes 0"},
        {"tick", "timer on 1000 | input open | output closed | status connected | boxes 1"},
    };
    UsbRig rig;
    ASSERT_NE(rig.form->usbWatcher(), nullptr);
    for (const auto& step : steps) {
        const QString action = QLatin1String(step.action);
        if (action == "arrive keyboard")
            emit rig.fake.usb.deviceArrived(Keyboard);
        else if (action == "arrive mouse")
            emit rig.fake.usb.deviceArrived(Mouse);
        else if (action == "remove keyboard")
            emit rig.fake.usb.deviceRemoved(Keyboard);
        else if (action == "remove mouse")
            emit rig.fake.usb.deviceRemoved(Mouse);
        else if (action.startsWith("arrive:"))
            rig.form->UsbDeviceArrived(rig.form->usbWatcher(), {}, {}, {}, action.mid(7));
        else if (action.startsWith("remove:"))
            rig.form->UsbDeviceRemoved(rig.form->usbWatcher(), {}, {}, {}, action.mid(7));
        else if (action == "tick") { // through the timer's own connection
            ASSERT_TRUE(QMetaObject::invokeMethod(rig.timer(), "timeout"));
        }
        else if (action == "plug input")
            rig.fake.midi.inputs = {"Keystation 61"};
        else if (action == "unplug synth")
            rig.fake.midi.outputs = {};
        else if (action == "fail close")
            rig.fake.midi.closeInputError = "The device is busy";
        EXPECT_EQ(rig.summary().toStdString(), step.expected) << "after " << step.action;
    }
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    EXPECT_TRUE(rig.fake.dialogs.shown[0].text.contains("The device is busy"));

    // Once the window is gone its watcher no longer asks or tells.
    rig.fake.midi.closeInputError.clear();
    rig.form.reset();
    const int lookups = rig.fake.usb.lookups;
    emit rig.fake.usb.deviceRemoved(Keyboard);
    EXPECT_EQ(rig.fake.usb.lookups, lookups);
}

TEST(UsbHotPlug, WithoutASourceTheWindowWorksWithoutHotPlug)
{
    FakePlatform fake;
    fake.platform.usb = nullptr;
    fake.midi.inputs = {"Keystation 61"};
    TMainForm form(fake.platform);
    EXPECT_EQ(form.usbWatcher(), nullptr);
    EXPECT_TRUE(form.midiInputPort()->isOpen());
    emit fake.usb.deviceRemoved(Keyboard);
    EXPECT_TRUE(form.midiInputPort()->isOpen());
    EXPECT_TRUE(fake.dialogs.shown.empty());
}
