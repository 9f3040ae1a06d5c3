// Draws every picture that Notara embeds. Usage: drawpictures <resources-dir>
#include "Canvas.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Drawing needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: drawpictures <resources-dir>\n";
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const char* sub : {"notes", "ui", "keys", "icons"})
        root.mkpath(QLatin1String(sub));

    bool ok = notara::tools::drawNotePictures(root.filePath(QStringLiteral("notes")));
    ok = notara::tools::drawUiPictures(root.filePath(QStringLiteral("ui"))) && ok;
    ok = notara::tools::drawKeySkins(root.filePath(QStringLiteral("keys"))) && ok;
    ok = notara::tools::drawAppIcons(root.filePath(QStringLiteral("icons"))) && ok;
    if (!ok) {
        err << "drawpictures: some pictures could not be written\n";
        return 1;
    }
    return 0;
}
