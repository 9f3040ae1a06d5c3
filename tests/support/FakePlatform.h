#pragma once

#include "app/Dialogs.h"
#include "app/Links.h"
#include "app/Platform.h"
#include "drill/RandomSource.h"
#include "support/FakeMidiBackend.h"

#include <QTemporaryDir>

namespace notara::testing {

// Platform fakes for a main window under test: recorded dialogs, a fixed
// random seed, a chosen screen, an executable in a fresh folder and a MIDI
// service with no devices until the test adds some.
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
    }

    app::RecordingDialogs dialogs;
    drill::FixedSeedRandom random;
    QTemporaryDir folder;
    FakeMidiBackend midi;
    app::RecordingLinkOpener links;
    app::Platform platform;
};

} // namespace notara::testing
