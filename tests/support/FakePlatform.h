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

// A USB bus under the test's control: it knows the devices put in it and the
// test raises arrivals and removals by emitting the source's signals.
class FakeUsbEventSource final : public midi::UsbEventSource {
public:
    // By hardware and instance identifier.
    std::map<std::pair<QString, QString>, midi::UsbDeviceProperties> devices;
    mutable int lookups = 0;

    midi::UsbDeviceProperties deviceProperties(const QString& hardwareId, const QString& instanceId) const override
    {
        ++lookups;
        const auto found = devices.find({hardwareId, instanceId});
        return found == devices.end() ? midi::UsbDeviceProperties() : found->second;
    }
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
