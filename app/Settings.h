#pragma once

#include "drill/Chapter.h"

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

struct StoredSettings {
    int speedSeconds = 4;
    drill::Chapter chapter = drill::Chapter::AllNotes;
};

// Reads userFileToRead(path). Missing or unreadable values give the
// defaults. A speed that is not positive would leave a note waiting forever,
// and a code that names no chapter accepts no note at all; both are read as
// the defaults.
StoredSettings readSettings(const QString& path);

// Writes "Speed", then "Caption", to userFileToWrite(path) in one
// replacement of the file; throws "Unable to write to <that path>" when the
// system refuses, leaving the file as it was.
void writeSettings(const QString& path, int speedSeconds, drill::Chapter chapter);

} // namespace notara::app
