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

// The first version whose runs have a mode: a reader of an older file, such
// as one an older copy of Notara still holds, takes every run for single
// notes.
inline constexpr int ReadingLinesVersion = 4;

// SET clauses of an UPDATE of runs: a run's counts, one per turn (right when
// its last key was the target), and the input its answers were given with
// ("mixed" for more than one, "none" for none), from its answers.
inline constexpr char RunCountsFromAnswers[] =
    "right_count = (SELECT count(*) FROM answers a WHERE a.run_id = runs.id AND a.outcome = 'right'),"
    " wrong_count = (SELECT count(*) FROM answers a WHERE a.run_id = runs.id AND a.outcome <> 'right')";
inline constexpr char RunInputFromAnswers[] =
    "input = (SELECT CASE WHEN count(DISTINCT a.input) > 1 THEN 'mixed' ELSE coalesce(max(a.input), 'none') END"
    " FROM answers a WHERE a.run_id = runs.id)";

// The tables as the first version created them; tests build first-version
// files from it.
QStringList firstVersionStatements();

} // namespace notara::progress
