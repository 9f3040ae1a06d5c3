// Notara: a drill for reading staff notation.
#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "app/FontWarmUp.h"
#include "app/InstanceGuard.h"
#include "app/Platform.h"
#include "app/TerminationSignals.h"
#include "app/MainWindow.h"
#include "core/Fonts.h"
#include "core/ProductSettings.h"
#include "core/Translations.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScopeGuard>
#include <memory>

namespace {

// --help and --version answer on the terminal and end the program; every other
// argument is ignored, as it always was. A plain start parses nothing.
void answerCommandLine(int argc, char* argv[])
{
    if (argc < 2)
        return;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A drill for reading staff notation.\n"
                       "Its settings (Notara.ini) and key map (keymap.conf) are kept beside the\n"
                       "program when its folder is writable, otherwise in ~/.config/Notara/."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Unknown options are no error here.
    parser.parse(arguments);
    const bool wantsHelp = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    if (!wantsHelp && !parser.isSet(version))
        return;
    // The parser prints and exits through the application object; no display
    // is needed for that.
    const QCoreApplication terminal(argc, argv);
    if (wantsHelp)
        parser.showHelp();
    parser.showVersion();
}

} // namespace

int main(int argc, char* argv[])
{
    using namespace notara::app;

    QCoreApplication::setApplicationName(QStringLiteral("Notara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NOTARA_VERSION));
    answerCommandLine(argc, argv);

    FontWarmUp fonts;
    QApplication app(argc, argv);
    // Docks and task bars match the window to the installed desktop entry
    // and its icon by this name.
    QGuiApplication::setDesktopFileName(QLatin1String(notara::product::ApplicationId));
    const auto fontsBeforeApplication = qScopeGuard([&fonts] { fonts.finish(); });
    fonts.applicationReady(notara::windowFont(), QStringLiteral("文件视图帮助"));
    notara::installTranslations(app, notara::uiLanguageFor(QLocale::system()));

    InstanceGuard guard;
    if (guard.acquire() != InstanceGuard::Result::Acquired) {
        QtDialogs().show(nullptr, QStringLiteral("Notara"),
                         QCoreApplication::translate("notara::app::main", "您的《Notara》仍在运行!"), DialogIcon::Information);
        return 0;
    }

    setApplicationTitle(QStringLiteral("Notarav1.0"));
    RealPlatform platform;
    auto form = std::make_unique<MainWindow>(platform.platform());
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, form.get(), &QWidget::close);
    // A session that ends asks the window to close like its close box does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form.get(), [&form] { form->close(); });
    form->show();
    const int result = app.exec();

    // The lock goes before the window, so a new copy may start while this
    // one still writes its settings.
    guard.release();
    form.reset();
    return result;
}
