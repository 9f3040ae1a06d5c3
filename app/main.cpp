// Notara: a drill for reading staff notation.
#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "app/InstanceGuard.h"
#include "app/Platform.h"
#include "app/uMain.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[])
{
    using namespace notara::app;

    QApplication app(argc, argv);

    InstanceGuard guard;
    if (guard.acquire() != InstanceGuard::Result::Acquired) {
        QtDialogs().show(nullptr, QStringLiteral("Notara"), QStringLiteral("您的《Notara》仍在运行!"),
                         DialogIcon::Information);
        return 0;
    }

    setApplicationTitle(QStringLiteral("Notarav1.0"));
    RealPlatform platform;
    auto form = std::make_unique<TMainForm>(platform.platform());
    form->show();
    const int result = app.exec();

    // The lock goes before the window, so a new copy may start while this
    // one still writes its settings.
    guard.release();
    form.reset();
    return result;
}
