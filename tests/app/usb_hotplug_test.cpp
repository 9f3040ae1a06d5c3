#include "app/MainWindow.h"
#include "midi/MidiDevices.h"
#include "midi/UsbHotPlug.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "midi/UsbWatcher.h"
#include "support/FakePlatform.h"
#include "support/UdevWords.h"

#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using notara::app::MainWindow;
using notara::midi::MidiConnection;
using notara::testing::FakePlatform;
using notara::testing::usbDeviceWords;
using notara::testing::usbInterfaceWords;

namespace {

// What udevd says of a MIDI keyboard and a mouse as they come and go.
notara::midi::UsbProperties keyboard(const char* action)
{
    return usbDeviceWords(action, "1-2", ":010100:010300:");
}

notara::midi::UsbProperties mouse(const char* action)
{
    return usbDeviceWords(action, "1-3", ":030102:");
}

// What the kernel alone says of a second keyboard's MIDI interface.
notara::midi::UsbProperties secondKeyboard(const char* action)
{
    return usbInterfaceWords(action, "1-4", 1, "1/3/0");
}

// A main window over a USB bus, and a MIDI service with a synthesizer and, at
// first, no input.
struct UsbRig {
    UsbRig()
    {
        fake.midi.outputs = {"Synth"};
        form = std::make_unique<MainWindow>(fake.platform);
    }

    QTimer* timer() { return form->findChild<QTimer*>(QStringLiteral("hotPlugRetryTimer")); }

    // Called before an action: a running timer is given time to run down, so
    // that a restart shows in its remaining time.
    void notePhase()
    {
        wasActive = timer()->isActive();
        if (!wasActive)
            return;
        QThread::msleep(20);
        remainingBefore = timer()->remainingTime();
    }

    QString summary()
    {
        const QString status = form->findChild<QLabel*>(QStringLiteral("midiStatus"))->text();
        const QString statusName = status == MidiConnection::connectedText()    ? "connected"
                                   : status == MidiConnection::removedText()    ? "removed"
                                   : status == MidiConnection::noKeyboardText() ? "no keyboard"
                                                                                : status;
        const QString output = form->midiDevices().outputOpen() ? "open" : "closed";
        const bool restarted = wasActive && timer()->isActive() && timer()->remainingTime() > remainingBefore;
        return QStringLiteral("timer %1 | input %2 | output %3 | status %4 | boxes %5")
            .arg(timer()->isActive() ? QStringLiteral("on %1%2").arg(timer()->interval()).arg(restarted ? " restarted" : "")
                                     : QStringLiteral("off"),
                 form->midiDevices().inputPort().isOpen() ? "open" : "closed", output, statusName)
            .arg(fake.dialogs.shown.size());
    }

    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
    bool wasActive = false;
    int remainingBefore = 0;
};

} // namespace

TEST(UsbHotPlug, WalksTheStateTable)
{
    const struct {
        const char* action;
        const char* expected;
    } steps[] = {
        {"start", "timer off | input closed | output open | status no keyboard | boxes 0"},
        {"arrive mouse", "timer off | input closed | output open | status no keyboard | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        // The keyboard's port is not listed yet: the timer keeps trying.
        {"tick", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        {"plug input", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        // A running timer keeps running with its period.
        {"arrive second keyboard", "timer on 1000 | input closed | output open | status no keyboard | boxes 0"},
        {"tick", "timer off | input open | output open | status connected | boxes 0"},
        {"arrive mouse", "timer off | input open | output open | status connected | boxes 0"},
        {"remove mouse", "timer off | input open | output open | status connected | boxes 0"},
        {"remove keyboard", "timer off | input closed | output closed | status removed | boxes 0"},
        {"unplug synth", "timer off | input closed | output closed | status removed | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output closed | status removed | boxes 0"},
        {"tick", "timer off | input open | output closed | status connected | boxes 0"},
        // With the output already closed only the input closes; the status stays.
        {"remove second keyboard", "timer off | input closed | output closed | status connected | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input closed | output closed | status connected | boxes 0"},
        {"tick", "timer off | input open | output closed | status connected | boxes 0"},
        {"arrive keyboard", "timer on 1000 | input open | output closed | status connected | boxes 0"},
        // A tick that fails shows its error and is tried again.
        {"fail close", "timer on 1000 | input open | output closed | status connected | boxes 0"},
        {"tick", "timer on 1000 | input open | output closed | status connected | boxes 1"},
    };
    UsbRig rig;
    ASSERT_NE(rig.form->usbHotPlug().watcher(), nullptr);
    for (const auto& step : steps) {
        const QString action = QLatin1String(step.action);
        rig.notePhase();
        if (action == "arrive keyboard")
            emit rig.fake.usb.eventReceived(keyboard("add"));
        else if (action == "arrive second keyboard")
            emit rig.fake.usb.eventReceived(secondKeyboard("add"));
        else if (action == "arrive mouse")
            emit rig.fake.usb.eventReceived(mouse("add"));
        else if (action == "remove keyboard")
            emit rig.fake.usb.eventReceived(keyboard("remove"));
        else if (action == "remove second keyboard")
            emit rig.fake.usb.eventReceived(secondKeyboard("remove"));
        else if (action == "remove mouse")
            emit rig.fake.usb.eventReceived(mouse("remove"));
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

    // Once the window is gone its watcher no longer listens.
    rig.fake.midi.closeInputError.clear();
    rig.form.reset();
    emit rig.fake.usb.eventReceived(keyboard("remove"));
}

TEST(UsbHotPlug, WithoutASourceTheWindowWorksWithoutHotPlug)
{
    FakePlatform fake;
    fake.platform.usb = nullptr;
    fake.midi.inputs = {"Keystation 61"};
    MainWindow form(fake.platform);
    EXPECT_EQ(form.usbHotPlug().watcher(), nullptr);
    EXPECT_TRUE(form.midiDevices().inputPort().isOpen());
    emit fake.usb.eventReceived(keyboard("remove"));
    EXPECT_TRUE(form.midiDevices().inputPort().isOpen());
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST(UsbHotPlug, AKeyboardPluggedInBeforeTheStartClosesThePortsAsItGoes)
{
    FakePlatform fake;
    fake.midi.outputs = {"Synth"};
    fake.midi.inputs = {"Keystation 61"};
    fake.usb.present = {usbDeviceWords("", "1-2"), usbInterfaceWords("", "1-2", 1, "1/3/0")};
    MainWindow form(fake.platform);
    ASSERT_TRUE(form.midiDevices().inputPort().isOpen());
    // The kernel's removal of the device names none of its interfaces.
    emit fake.usb.eventReceived(usbDeviceWords("remove", "1-2"));
    EXPECT_FALSE(form.midiDevices().inputPort().isOpen());
}

namespace {

// A modal box runs an event loop, in which the auto-connect timer ticks
// again; this one lets it tick while a box is open, a few boxes deep.
class TickingDialogs final : public notara::app::Dialogs {
public:
    void show(QWidget*, const QString&, const QString& text, notara::app::DialogIcon) override
    {
        texts << text;
        ++depth;
        deepest = std::max(deepest, depth);
        if (depth < 3 && tick)
            tick();
        --depth;
    }
    std::function<void()> tick;
    QStringList texts;
    int depth = 0;
    int deepest = 0;
};

} // namespace

TEST(UsbHotPlug, TicksWaitWhileABoxOfAnEarlierTickIsOpen)
{
    const struct {
        const char* name;
        bool failClose;
        bool outputOpens;
        const char* text;
    } cases[] = {
        {"an error", true, true, "The device is busy."},
        {"the output fails to open", false, false, "Open MIDI Device failed, Please check configuration!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform fake;
        TickingDialogs dialogs;
        fake.platform.dialogs = &dialogs;
        fake.midi.outputs = {"Synth"};
        fake.midi.inputs = {"Keystation 61"};
        MainWindow form(fake.platform);
        ASSERT_TRUE(form.midiDevices().inputPort().isOpen());
        auto* timer = form.findChild<QTimer*>(QStringLiteral("hotPlugRetryTimer"));
        dialogs.tick = [timer] { QMetaObject::invokeMethod(timer, "timeout"); };
        if (!c.outputOpens) // the output in use would be kept; a removal closes it
            emit fake.usb.eventReceived(keyboard("remove"));
        emit fake.usb.eventReceived(keyboard("add"));
        ASSERT_TRUE(timer->isActive());

        // Either way the timer keeps ticking: the error comes before the
        // input is found, and without the error there is none to find.
        if (c.failClose)
            fake.midi.closeInputError = "The device is busy";
        else
            fake.midi.inputs.clear();
        fake.midi.outputOpens = c.outputOpens;
        ASSERT_TRUE(dialogs.texts.isEmpty());
        dialogs.tick();
        EXPECT_EQ(dialogs.deepest, 1);
        EXPECT_EQ(dialogs.texts, QStringList{c.text});
        EXPECT_TRUE(timer->isActive());
        // Once the box is closed the next tick shows its own.
        dialogs.tick();
        EXPECT_EQ(dialogs.texts.size(), 2);
        fake.midi.closeInputError.clear();
    }
}

TEST(UsbHotPlug, TicksKeepTheOutputInUseOpen)
{
    UsbRig rig;
    ASSERT_TRUE(rig.form->midiDevices().outputPort().isOpen());
    ASSERT_EQ(rig.fake.midi.openOutputCalls, 1);
    emit rig.fake.usb.eventReceived(keyboard("add"));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QMetaObject::invokeMethod(rig.timer(), "timeout"));
    EXPECT_TRUE(rig.timer()->isActive());
    rig.fake.midi.inputs = {"Keystation 61"};
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.timer(), "timeout"));
    EXPECT_EQ(rig.summary().toStdString(), "timer off | input open | output open | status connected | boxes 0");
    EXPECT_EQ(rig.fake.midi.openOutputCalls, 1);
    EXPECT_EQ(rig.fake.midi.closeOutputCalls, 0);
}

TEST(UsbHotPlug, TicksWaitWhileTheMidiServiceIsBeingPrepared)
{
    UsbRig rig;
    emit rig.fake.usb.eventReceived(keyboard("add"));
    rig.fake.midi.inputs = {"Keystation 61"};
    rig.fake.midi.preparingNow = true;
    const int listings = rig.fake.midi.listingCalls;
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.timer(), "timeout"));
    EXPECT_EQ(rig.fake.midi.listingCalls, listings);
    EXPECT_EQ(rig.summary().toStdString(), "timer on 1000 | input closed | output open | status no keyboard | boxes 0");
    rig.fake.midi.preparingNow = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(rig.timer(), "timeout"));
    EXPECT_EQ(rig.summary().toStdString(), "timer off | input open | output open | status connected | boxes 0");
}
