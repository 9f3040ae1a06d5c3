#pragma once

#include "app/Dialogs.h"
#include "app/Links.h"
#include "app/Platform.h"
#include "drill/RandomSource.h"
#include "midi/UsbWatcher.h"
#include "support/FakeMidiBackend.h"

#include <QTemporaryDir>

#include <map>
#include <utility>

namespace notara::testing {

// A USB bus under the test's control: it lists the devices put in it before
// the start, and the test raises udev's events by emitting the source's signal.
class FakeUsbEventSource final : public midi::UsbEventSource {
public:
    QList<midi::UsbProperties> present;

    QList<midi::UsbProperties> presentDevices() const override { return present; }
};

// Platform fakes for a main window under test: recorded dialogs, a fixed
// random seed, a chosen screen, an executable in a fresh folder, and a MIDI
// service and a USB bus with no devices until the test adds some.
struct FakePlatform {
    explicit FakePlatform(QSize screen = {1280, 1024}, std::uint32_t seed = 1)
        : random(seed)
    {
        platform.dialogs = &dialogs;
        platform.random = &random;
        platform.screenSize = screen;
        platform.executablePath = folder.filePath(QStringLiteral("Notara"));
        platform.midi = &midi;
        platform.links = &links;
        platform.usb = &usb;
    }

    app::RecordingDialogs dialogs;
    drill::FixedSeedRandom random;
    QTemporaryDir folder;
    FakeMidiBackend midi;
    app::RecordingLinkOpener links;
    FakeUsbEventSource usb;
    app::Platform platform;
};

} // namespace notara::testing
