#pragma once

#include <QString>

// The two choices that survive a restart, in a profile file beside the
// executable: section "CtrlStatus", keys "Speed" and "Caption".
namespace notara::app {

// The executable's path with its extension replaced by ".ini".
QString settingsPathFor(const QString& executablePath);

struct StoredSettings {
    int speedSeconds = 4;
    int chapter = 0;
};

// Missing or unreadable values give the defaults. A speed that is not
// positive would leave a note waiting forever, and a chapter outside the
// menu's codes accepts no note at all; both are read as the defaults.
StoredSettings readSettings(const QString& path);

// Writes "Speed", then "Caption", in one replacement of the file; throws
// "Unable to write to <path>" when the system refuses, leaving the file as
// it was.
void writeSettings(const QString& path, int speedSeconds, int chapter);

} // namespace notara::app
