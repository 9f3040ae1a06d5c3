#include "app/Settings.h"

#include "core/Error.h"
#include "core/ProfileFile.h"
#include "drill/NotePicker.h"

#include <QFile>
#include <QFileInfo>

namespace notara::app {

namespace {
const QByteArray Section = QByteArrayLiteral("CtrlStatus");
}

QString settingsPathFor(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.path() + QLatin1Char('/') + base + QStringLiteral(".ini");
}

StoredSettings readSettings(const QString& path)
{
    StoredSettings settings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QByteArray contents = file.readAll();
    auto integer = [&](const char* key) -> std::optional<int> {
        const auto text = profile::valueIn(contents, Section, key);
        return text ? profile::parseInteger(*text) : std::nullopt;
    };
    if (const auto speed = integer("Speed"); speed && *speed > 0)
        settings.speedSeconds = *speed;
    if (const auto chapter = integer("Caption"); chapter && drill::isChapter(*chapter))
        settings.chapter = *chapter;
    return settings;
}

void writeSettings(const QString& path, int speedSeconds, int chapter)
{
    // "Speed" then "Caption", in one replacement of the file: a kill between
    // two writes could otherwise keep a new speed with an old chapter.
    if (!profile::writeStrings(path, Section,
                               {{"Speed", QByteArray::number(speedSeconds)}, {"Caption", QByteArray::number(chapter)}}))
        throw Error(QStringLiteral("Unable to write to %1").arg(path));
}

} // namespace notara::app
