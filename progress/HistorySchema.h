#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace notara::progress {

// One step of the schema: it brings a file of version `version - 1` to
// `version`. The steps run in order inside the caller's transaction; the file's
// PRAGMA user_version says how many have run.
struct SchemaStep {
    int version;
    std::function<bool(QSqlDatabase&, QString& error)> apply;
};

const std::vector<SchemaStep>& schemaSteps();
int currentSchemaVersion();

// The tables as the first version created them; tests build first-version
// files from it.
QStringList firstVersionStatements();

} // namespace notara::progress
