#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace notara {

// Parts of Notara whose libraries the first paint does not need live in
// modules of their own, loaded when first used. This finds FILE in the first
// of FOLDERS that holds it (else leaves it to the system's library search),
// loads it for good with every symbol bound now, so a broken module fails
// here and not later on some thread, and resolves its ENTRY. Null, with
// ERROR saying why, when any of that fails.
QFunctionPointer loadModuleEntry(const QStringList& folders, const QString& file, const char* entry, QString* error);

} // namespace notara
