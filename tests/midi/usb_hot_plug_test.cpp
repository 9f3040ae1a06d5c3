// The hot-plug object on its own: no window, a USB bus that tells udev's
// words, a fake MIDI service whose keyboard port appears a few ticks after the
// device.
#include "midi/MidiDevices.h"
#include "midi/MidiOutputPort.h"
#include "midi/UsbEventSource.h"
#include "midi/UsbHotPlug.h"
#include "support/FakeMidiBackend.h"
#include "support/UdevWords.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace notara::midi;
using notara::testing::FakeMidiBackend;
using notara::testing::usbDeviceWords;
using notara::testing::usbInterfaceWords;

namespace {

// Starts with no device present, so whatever the hot-plug object does comes from the events a test
// emits.
class Bus final : public UsbEventSource {
public:
    QList<UsbProperties> presentDevices() const override { return {}; }
};

// The order of the members matters: devices is built on backend, and hotPlug on bus and devices,
// and they are taken down in reverse. The error callbacks hold this rig's address, so it must not
// be moved.
struct Rig {
    FakeMidiBackend backend;
    QStringList errors;
    Bus bus;
    MidiDevices devices{backend, [this](const QString& e) { errors << e; }};
    UsbHotPlug hotPlug{&bus, devices, [this](const QString& e) { errors << e; }};

    // An output but no input, so a keyboard's port is missing until a test adds one.
    Rig() { backend.outputs = {QStringLiteral("Synth")}; }

    // A keyboard's MIDI interface as the kernel tells it, a memory stick as
    // udevd does.
    void keyboard(const char* action) { emit bus.eventReceived(usbInterfaceWords(action, "1-2", 1, "1/3/0")); }
    void stick(const char* action) { emit bus.eventReceived(usbDeviceWords(action, "2-1", ":080650:")); }
};

} // namespace

TEST(UsbHotPlug, RetriesUntilTheKeyboardsPortIsListedThenStops)
{
    Rig rig;
    QSignalSpy status(&rig.devices, &MidiDevices::statusChanged);
    rig.stick("add");
    EXPECT_FALSE(rig.hotPlug.retryTimer()->isActive()) << "a device that is no MIDI device is left alone";

    rig.keyboard("add");
    ASSERT_TRUE(rig.hotPlug.retryTimer()->isActive());
    // Called by hand in place of the timer, so the test does not depend on real time.
    rig.hotPlug.onRetryTick();
    EXPECT_TRUE(rig.hotPlug.retryTimer()->isActive()) << "no port yet: the next tick tries again";
    EXPECT_FALSE(rig.devices.inputPresent());

    rig.backend.inputs = {QStringLiteral("USB Keyboard")};
    // The port is listed now, so this tick connects and then stops the timer.
    rig.hotPlug.onRetryTick();
    EXPECT_TRUE(rig.devices.inputPresent());
    EXPECT_FALSE(rig.hotPlug.retryTimer()->isActive());
    EXPECT_EQ(rig.backend.openedInput, 0);
    ASSERT_FALSE(status.isEmpty());
    // Just the last status is compared; what was told on the way is left open.
    EXPECT_EQ(status.last().first().toString(), MidiConnection::connectedText());
    EXPECT_TRUE(rig.errors.isEmpty());
}

TEST(UsbHotPlug, TicksWaitWhileTheServiceIsBusy)
{
    Rig rig;
    rig.backend.inputs = {QStringLiteral("USB Keyboard")};
    bool busy = true;
    rig.hotPlug.setBusy([&] { return busy; });
    rig.keyboard("add");
    // Counted after the arrival, so a listing made by the event itself would not upset the
    // comparison.
    const int listings = rig.backend.listingCalls;
    rig.hotPlug.onRetryTick();
    EXPECT_EQ(rig.backend.listingCalls, listings) << "nothing is listed while the service is being prepared";
    // Set before busy is cleared, so that at each tick until the last at least one of the two
    // reasons to wait holds, and each is tried alone.
    rig.backend.preparingNow = true;
    busy = false;
    rig.hotPlug.onRetryTick();
    EXPECT_EQ(rig.backend.listingCalls, listings);
    rig.backend.preparingNow = false;
    rig.hotPlug.onRetryTick();
    EXPECT_TRUE(rig.devices.inputPresent());
}

TEST(UsbHotPlug, AMidiDeviceThatGoesClosesThePorts)
{
    Rig rig;
    rig.backend.inputs = {QStringLiteral("USB Keyboard")};
    rig.devices.listDevices();
    rig.devices.connectDevices();
    ASSERT_TRUE(rig.backend.inputOpen);
    // The removal of a device that is no MIDI device must leave the open ports alone.
    rig.stick("remove");
    EXPECT_TRUE(rig.backend.inputOpen);
    rig.keyboard("remove");
    EXPECT_FALSE(rig.backend.inputOpen);
    EXPECT_FALSE(rig.backend.outputOpen);
    EXPECT_FALSE(rig.devices.outputPort().isOpen());
}
