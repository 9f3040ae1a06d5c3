#pragma once

#include "drill/Chapter.h"
#include "drill/PracticeModes.h"

#include <optional>

#include <QString>

// The two choices that survive a restart, in a profile file: section
// "CtrlStatus", keys "Speed" and "Caption".
namespace notara::app {

// The file beside the executable: its path with the extension replaced by
// ".ini". The functions below that take it may read or write the same name in
// the user's configuration folder instead (see userFileToRead).
QString settingsPathFor(const QString& executablePath);

// A file the user keeps for the program, named by where it sits beside the
// executable. It stays there while the user can write that folder, so a copy
// run from a folder of its own keeps its files with it. An installed copy
// keeps them under the user's configuration folder (QStandardPaths'
// AppConfigLocation) and reads the one an administrator put beside the
// executable until the user has one.
QString userFileToRead(const QString& besideExecutable);
QString userFileToWrite(const QString& besideExecutable);

// The computer keyboard's map file "keymap.conf", found as above.
QString keymapPathFor(const QString& executablePath);

// Notara's own choices for reading lines, in a section of their own,
// "ReadingLines": keys "Practice", "Length", "Key" and "ReadAhead".
struct LineChoices {
    drill::Practice practice = drill::Practice::SingleNotes;
    int length = 8;
    std::optional<int> keyFifths = 0;   // none: a new key each line
    int readAhead = 0;
    bool operator==(const LineChoices&) const = default;
};

struct StoredSettings {
    int speedSeconds = 4;
    drill::Chapter chapter = drill::Chapter::AllNotes;
    LineChoices lines;
};

// Reads userFileToRead(path). Missing or unreadable values give the
// defaults. A speed that is not positive would leave a note waiting forever,
// and a code that names no chapter accepts no note at all; both are read as
// the defaults, as is any line choice the menus do not offer.
StoredSettings readSettings(const QString& path);

// Writes "Speed", then "Caption", to userFileToWrite(path) in one
// replacement of the file; throws "Unable to write to <that path>" when the
// system refuses, leaving the file as it was.
void writeSettings(const QString& path, int speedSeconds, drill::Chapter chapter);
// The same, then the line choices in a second replacement of the file; only
// when they are not the defaults or the file has them already.
void writeSettings(const QString& path, int speedSeconds, drill::Chapter chapter, const LineChoices& lines);

} // namespace notara::app
