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

// A time-out is answered by nobody, so an answer's input may be empty; SQLite
// changes a column's check only by copying the table. Older files stored a
// time-out with the input of the note before: those are emptied, while a
// MIDI answer stored as "mouse" cannot be told from a click and stays. Their
// runs' counts were the window's counters, which count every right click;
// they are counted again from the answers, one per turn.
bool answerTurnsByTheirSource(QSqlDatabase& db, QString& error)
{
    return execAll(db, {
        QStringLiteral(
            "CREATE TABLE answers_by_source ("
            " id INTEGER PRIMARY KEY,"
            " run_id INTEGER NOT NULL REFERENCES runs(id),"
            " answered_at INTEGER NOT NULL,"
            " note INTEGER NOT NULL CHECK (note BETWEEN 36 AND 96),"
            " picture INTEGER NOT NULL,"
            " answered_note INTEGER,"
            " outcome TEXT NOT NULL CHECK (outcome IN ('right', 'wrong', 'timeout')),"
            " response_ms INTEGER NOT NULL,"
            " input TEXT CHECK (input IS NULL OR input IN ('mouse', 'keyboard', 'midi')))"),
        QStringLiteral(
            "INSERT INTO answers_by_source SELECT id, run_id, answered_at, note, picture, answered_note, outcome,"
            " response_ms, CASE WHEN outcome = 'timeout' THEN NULL ELSE input END FROM answers"),
        QStringLiteral("DROP TABLE answers"),
        QStringLiteral("ALTER TABLE answers_by_source RENAME TO answers"),
        QStringLiteral("CREATE INDEX answers_by_note ON answers(note, answered_at)"),
        QStringLiteral("CREATE INDEX answers_by_run ON answers(run_id)"),
        QStringLiteral("UPDATE runs SET %1").arg(QLatin1String(RunCountsFromAnswers)),
    }, error);
}

// Reading lines and the one-minute test are runs of a mode of their own.
// Each key played at a line's cursor is an answer with its place in the
// line, the time since the key before (its response time too) and its
// line's key, which may change from line to line. Older rows are single
// notes, and their stored values stay as they are.
bool addReadingLines(QSqlDatabase& db, QString& error)
{
    return execAll(db, {
        QStringLiteral("ALTER TABLE runs ADD COLUMN mode TEXT NOT NULL DEFAULT 'notes'"
                       " CHECK (mode IN ('notes', 'lines', 'test'))"),
        QStringLiteral("ALTER TABLE runs ADD COLUMN key_fifths INTEGER"
                       " CHECK (key_fifths IS NULL OR key_fifths BETWEEN -7 AND 7)"),
        QStringLiteral("ALTER TABLE answers ADD COLUMN line_position INTEGER"),
        QStringLiteral("ALTER TABLE answers ADD COLUMN ms_from_previous INTEGER"),
        QStringLiteral("ALTER TABLE answers ADD COLUMN key_fifths INTEGER"
                       " CHECK (key_fifths IS NULL OR key_fifths BETWEEN -7 AND 7)"),
    }, error);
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
        {3, answerTurnsByTheirSource},
        {4, addReadingLines},
    };
    return steps;
}

int currentSchemaVersion()
{
    return schemaSteps().back().version;
}

} // namespace notara::progress
