// Notara: a drill for reading staff notation.
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/FontWarmUp.h"
#include "app/HelpActions.h"
#include "app/InstanceGuard.h"
#include "app/Platform.h"
#include "app/TerminationSignals.h"
#include "app/MainWindow.h"
#include "core/Fonts.h"
#include "core/ProductSettings.h"
#include "core/StartupTrace.h"
#include "core/Translations.h"

#include <QApplication>
#include <QScopeGuard>
#include <memory>

int main(int argc, char* argv[])
{
    using namespace notara::app;
    notara::startupMark("main");

    QCoreApplication::setApplicationName(QStringLiteral("Notara"));
    QCoreApplication::setApplicationVersion(QStringLiteral(NOTARA_VERSION));
    answerCommandLine(argc, argv);

    FontWarmUp fonts;
    QApplication app(argc, argv);
    notara::startupMark("application made");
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

    RealPlatform platform;
    notara::startupMark("fonts, translations, lock and platform ready");
    auto form = std::make_unique<MainWindow>(platform.platform());
    notara::startupMark("window made");
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, form.get(), &QWidget::close);
    // A session that ends asks the window to close like its close box does.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, form.get(), [&form] { form->close(); });
    form->show();
    notara::startupMark("window shown");
    const int result = app.exec();

    // The lock goes before the window, so a new copy may start while this
    // one still writes its settings; the update notice's name goes first, so
    // that copy can take it.
    form->helpActions().stopListeningForUpdateNotice();
    guard.release();
    form.reset();
    return result;
}
