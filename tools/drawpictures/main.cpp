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

    bool ok = true;
    // Each picture at its own size and, drawn again, at twice it.
    for (const int scale : {1, 2}) {
        ok = notara::tools::drawNotePictures(root.filePath(QStringLiteral("notes")), scale) && ok;
        ok = notara::tools::drawUiPictures(root.filePath(QStringLiteral("ui")), scale) && ok;
        ok = notara::tools::drawKeySkins(root.filePath(QStringLiteral("keys")), scale) && ok;
        ok = notara::tools::drawEnglishPictures(root.filePath(QStringLiteral("en")), scale) && ok;
    }
    ok = notara::tools::drawAppIcons(root.filePath(QStringLiteral("icons"))) && ok;
    if (!ok) {
        err << "drawpictures: some pictures could not be written\n";
        return 1;
    }
    return 0;
}
