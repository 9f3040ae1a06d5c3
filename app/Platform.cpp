#include "app/Platform.h"

#include "app/Dialogs.h"
#include "drill/RandomSource.h"
#include "midi/SystemMidiBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace notara::app {

RealPlatform::RealPlatform()
    : m_dialogs(std::make_unique<QtDialogs>())
    , m_random(std::make_unique<drill::MersenneRandom>())
    , m_midi(std::make_unique<midi::SystemMidiBackend>())
{
}

RealPlatform::~RealPlatform() = default;

Platform RealPlatform::platform() const
{
    Platform p;
    p.dialogs = m_dialogs.get();
    p.random = m_random.get();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        p.screenSize = screen->size();
    p.executablePath = QCoreApplication::applicationFilePath();
    p.midi = m_midi.get();
    return p;
}

} // namespace notara::app
