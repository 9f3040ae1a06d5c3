#pragma once

#include "app/Dialogs.h"
#include "app/Platform.h"
#include "drill/RandomSource.h"

#include <QTemporaryDir>

namespace notara::testing {

// Platform fakes for a main window under test: recorded dialogs, a fixed
// random seed, a chosen screen and an executable in a fresh folder.
struct FakePlatform {
    explicit FakePlatform(QSize screen = {1280, 1024}, std::uint32_t seed = 1)
        : random(seed)
    {
        platform.dialogs = &dialogs;
        platform.random = &random;
        platform.screenSize = screen;
        platform.executablePath = folder.filePath(QStringLiteral("Notara"));
    }

    app::RecordingDialogs dialogs;
    drill::FixedSeedRandom random;
    QTemporaryDir folder;
    app::Platform platform;
};

} // namespace notara::testing
