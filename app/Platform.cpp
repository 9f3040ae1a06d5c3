/*
 * Builds the real services the main window runs on and hands them out as one Platform value. The
 * constructor makes each service once and RealPlatform keeps it; platform() fills a fresh Platform
 * with bare pointers to them, together with the paths, the socket name and the screen size read at
 * that moment. The MIDI and chart modules are both given the folders from moduleFolders().
 */
#include "app/Platform.h"

#include "progress/ChartModule.h"
#include "progress/HistoryDatabase.h"

#include "app/Dialogs.h"
#include "app/Links.h"
#include "app/UpdateNoticeName.h"
#include "drill/RandomSource.h"
#include "midi/SoundModule.h"
#include "midi/UdevEventSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace notara::app {

namespace {

// Where the modules are: beside the executable in the build tree, in their
// own folder once installed, and the build folder for copies made elsewhere.
QStringList moduleFolders()
{
    return {QCoreApplication::applicationDirPath(),
            QCoreApplication::applicationDirPath() + QStringLiteral("/" NOTARA_MODULE_INSTALL_DIR),
            QStringLiteral(NOTARA_MODULE_BUILD_DIR)};
}

} // namespace

RealPlatform::RealPlatform()
    : m_dialogs(std::make_unique<QtDialogs>())
    , m_random(std::make_unique<drill::MersenneRandom>())
    , m_midi(std::make_unique<midi::SoundModule>(moduleFolders()))
    , m_links(std::make_unique<DesktopLinkOpener>())
    , m_usb(std::make_unique<midi::UdevEventSource>())
    , m_charts(std::make_unique<progress::ChartModule>(moduleFolders()))
{
}

// Defaulted here, not in the header, because unique_ptr needs the complete service types to delete
// them and the header only declares them.
RealPlatform::~RealPlatform() = default;

// The pointers are borrowed: this object must outlive whatever uses the returned Platform.
Platform RealPlatform::platform() const
{
    Platform p;
    p.dialogs = m_dialogs.get();
    p.random = m_random.get();
    // With no primary screen, screenSize keeps QSize's default, which is invalid (-1 by -1), not
    // zero.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        p.screenSize = screen->size();
    p.executablePath = QCoreApplication::applicationFilePath();
    p.midi = m_midi.get();
    p.links = m_links.get();
    p.usb = m_usb.get();
    p.charts = m_charts.get();
    p.updateNoticeServer = updateNoticeServerName();
    p.historyPath = progress::HistoryDatabase::defaultPath();
    p.connectMidiAfterFirstPaint = true;
    return p;
}

} // namespace notara::app
