/*
 * Finds, reads and writes the learner's settings in a profile file. Callers pass the path beside
 * the executable; reading and writing each turn it into the real one through userFileToWrite, so
 * what was saved is found again at the next start. Reading begins with the defaults and replaces a
 * value only when the stored one passes its check. Writing saves speed and chapter first, then the
 * line choices in a section of their own.
 */
#include "app/Settings.h"

#include "core/Error.h"
#include "core/ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace notara::app {

namespace {
const QByteArray Section = QByteArrayLiteral("CtrlStatus");
const QByteArray LineSection = QByteArrayLiteral("ReadingLines");
// The stored key for a new key each line: no key has 99 fifths.
constexpr int NewKeyEachLine = 99;

// Asks about the folder, not the file, so the answer does not depend on the file existing yet. A
// folder that is missing counts as not writable.
bool folderWritable(const QString& file)
{
    const QFileInfo folder(QFileInfo(file).absolutePath());
    return folder.isDir() && folder.isWritable();
}

// The same name under the user's configuration folder; empty when the
// system names none (no home folder).
QString inUserConfig(const QString& besideExecutable)
{
    // Qt builds this location from the application's name, so the name must be set before any path
    // is looked up.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QFileInfo(besideExecutable).fileName();
}
} // namespace

// Only the last extension goes: "/opt/n/notara.bin" gives "/opt/n/notara.ini", and "a.b.c" gives
// "a.b.ini". A name without a dot just gains ".ini".
QString settingsPathFor(const QString& executablePath)
{
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place marks a hidden file, not an extension: ".notara" becomes ".notara.ini"
    // instead of a bare ".ini".
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.path() + QLatin1Char('/') + base + QStringLiteral(".ini");
}

QString userFileToWrite(const QString& besideExecutable)
{
    if (folderWritable(besideExecutable))
        return besideExecutable;
    const QString user = inUserConfig(besideExecutable);
    // With no configuration folder to fall back on, the original path is kept, so a failed write
    // still has a file to name.
    return user.isEmpty() ? besideExecutable : user;
}

// In a writable folder both candidates are the same path. Otherwise the user's copy, once it
// exists, replaces the one beside the executable as a whole; the two are never merged.
QString userFileToRead(const QString& besideExecutable)
{
    const QString user = userFileToWrite(besideExecutable);
    return QFileInfo::exists(user) ? user : besideExecutable;
}

// Only the executable's folder matters here, so a renamed program still finds the same key map.
QString keymapPathFor(const QString& executablePath)
{
    return userFileToRead(QFileInfo(executablePath).path() + QStringLiteral("/keymap.conf"));
}

StoredSettings readSettings(const QString& path)
{
    StoredSettings settings;
    QFile file(userFileToRead(path));
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QByteArray contents = file.readAll();
    // A missing key and text that is no integer both come back empty, so the checks below treat
    // them alike and the default stands.
    auto integerIn = [&](const QByteArray& section, const char* key) -> std::optional<int> {
        const auto text = profile::valueIn(contents, section, key);
        return text ? profile::parseInteger(*text) : std::nullopt;
    };
    auto integer = [&](const char* key) { return integerIn(Section, key); };
    if (const auto speed = integer("Speed"); speed && *speed > 0)
        settings.speedSeconds = *speed;
    if (const auto code = integer("Caption"))
        settings.chapter = drill::chapterFromCode(*code).value_or(settings.chapter);

    LineChoices& lines = settings.lines;
    if (const auto practice = integerIn(LineSection, "Practice"))
        lines.practice = drill::practiceFromCode(*practice);
    if (const auto length = integerIn(LineSection, "Length"); length && (*length == 4 || *length == 8 || *length == 12))
        lines.length = *length;
    // The default is 0, not none, so a new key each line has to be set by clearing the value.
    // Stored 99 clears it, -3 is taken as it is, and 8 is passed over, leaving 0.
    if (const auto key = integerIn(LineSection, "Key")) {
        if (*key == NewKeyEachLine)
            lines.keyFifths.reset();
        else if (*key >= -7 && *key <= 7)
            lines.keyFifths = *key;
    }
    if (const auto ahead = integerIn(LineSection, "ReadAhead"); ahead && *ahead >= 0 && *ahead <= 3)
        lines.readAhead = *ahead;
    return settings;
}

void writeSettings(const QString& path, int speedSeconds, drill::Chapter chapter)
{
    const QString target = userFileToWrite(path);
    // The user's configuration folder may not exist yet.
    if (target != path)
        QDir().mkpath(QFileInfo(target).path());
    // "Speed" then "Caption", in one replacement of the file: a kill between
    // two writes could otherwise keep a new speed with an old chapter.
    if (!profile::writeStrings(target, Section,
                               {{"Speed", QByteArray::number(speedSeconds)}, {"Caption", QByteArray::number(drill::chapterCode(chapter))}}))
        throw Error(QCoreApplication::translate("notara::app::Settings", "Unable to write to %1").arg(target));
}

// If the first write throws, the line choices are not attempted; if the second does, speed and
// chapter are already saved.
void writeSettings(const QString& path, int speedSeconds, drill::Chapter chapter, const LineChoices& lines)
{
    // Goes first also because it creates the user's configuration folder when that is the target.
    writeSettings(path, speedSeconds, chapter);
    const QString target = userFileToWrite(path);
    // A learner who never chose anything for reading lines keeps the file
    // exactly as it has always been written.
    if (lines == LineChoices{}) {
        // Defaults must still be written over older choices: a learner who goes from 12 notes back
        // to 8 would otherwise get 12 again at the next start. "Practice" stands for the whole
        // section, since the four keys are written together.
        QFile file(target);
        if (!file.open(QIODevice::ReadOnly) || !profile::valueIn(file.readAll(), LineSection, "Practice"))
            return;
    }
    if (!profile::writeStrings(target, LineSection,
                               {{"Practice", QByteArray::number(drill::practiceCode(lines.practice))},
                                {"Length", QByteArray::number(lines.length)},
                                {"Key", QByteArray::number(lines.keyFifths.value_or(NewKeyEachLine))},
                                {"ReadAhead", QByteArray::number(lines.readAhead)}}))
        throw Error(QCoreApplication::translate("notara::app::Settings", "Unable to write to %1").arg(target));
}

} // namespace notara::app
