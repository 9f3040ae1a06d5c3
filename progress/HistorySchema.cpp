#include "progress/HistorySchema.h"

#include "progress/Median.h"
#include "progress/SqlStatements.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace notara::progress {

namespace {

bool execAll(QSqlDatabase& db, const QStringList& statements, QString& error)
{
    QSqlQuery query(db);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            error = query.lastError().text();
            return false;
        }
    }
    return true;
}

bool createTables(QSqlDatabase& db, QString& error)
{
    return execAll(db, firstVersionStatements(), error);
}

// The window charts each run's median answer time; keeping it on the run
// spares reading every answer to draw the chart. Runs of older files get
// theirs from their answers here.
bool addRunMedians(QSqlDatabase& db, QString& error)
{
    if (!execAll(db, {
            QStringLiteral("ALTER TABLE runs ADD COLUMN median_ms INTEGER"),
            QStringLiteral("CREATE INDEX answers_by_note ON answers(note, answered_at)"),
            QStringLiteral("CREATE INDEX answers_by_run ON answers(run_id)"),
        }, error))
        return false;

    QSqlQuery read(db);
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT run_id, response_ms FROM answers ORDER BY run_id"))) {
        error = read.lastError().text();
        return false;
    }
    QSqlQuery write(db);
    qint64 run = -1;
    std::vector<int> times;
    auto flush = [&]() {
        if (run < 0 || times.empty())
            return true;
        if (!execPrepared(write, QStringLiteral("UPDATE runs SET median_ms = ? WHERE id = ?"), {median(times), run})) {
            error = write.lastError().text();
            return false;
        }
        times.clear();
        return true;
    };
    while (read.next()) {
        const qint64 id = read.value(0).toLongLong();
        if (id != run) {
            if (!flush())
                return false;
            run = id;
        }
        times.push_back(read.value(1).toInt());
    }
    return flush();
}

} // namespace

QStringList firstVersionStatements()
{
    return {
        QStringLiteral(
            "CREATE TABLE runs ("
            " id INTEGER PRIMARY KEY,"
            " started_at INTEGER NOT NULL,"
            " ended_at INTEGER,"
            " chapter INTEGER NOT NULL,"
            " seconds_per_note INTEGER NOT NULL,"
            " input TEXT NOT NULL,"
            " right_count INTEGER NOT NULL DEFAULT 0,"
            " wrong_count INTEGER NOT NULL DEFAULT 0,"
            " completed INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral(
            "CREATE TABLE answers ("
            " id INTEGER PRIMARY KEY,"
            " run_id INTEGER NOT NULL REFERENCES runs(id),"
            " answered_at INTEGER NOT NULL,"
            " note INTEGER NOT NULL CHECK (note BETWEEN 36 AND 96),"
            " picture INTEGER NOT NULL,"
            " answered_note INTEGER,"
            " outcome TEXT NOT NULL CHECK (outcome IN ('right', 'wrong', 'timeout')),"
            " response_ms INTEGER NOT NULL,"
            " input TEXT NOT NULL CHECK (input IN ('mouse', 'keyboard', 'midi')))"),
    };
}

const std::vector<SchemaStep>& schemaSteps()
{
    static const std::vector<SchemaStep> steps = {
        {1, createTables},
        {2, addRunMedians},
    };
    return steps;
}

int currentSchemaVersion()
{
    return schemaSteps().back().version;
}

} // namespace notara::progress
