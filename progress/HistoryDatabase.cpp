/*
 * Writes runs and their answers to the SQLite history over one named connection, and turns the
 * first failing statement into a lasting stop. Construction opens the file, upgrades its schema,
 * closes runs left without an end and prepares the two inserts, in that order. From then on m_run
 * ties the calls together: startRun() sets it, the record calls insert rows under it, and
 * finishRun() clears it and lets closeRun() work out the run's figures from those rows. Qt binds a
 * connection to the thread that created it, so the object must be constructed and used on one
 * thread.
 */
#include "progress/HistoryDatabase.h"

#include "core/Pitch.h"
#include "progress/HistorySchema.h"
#include "progress/Median.h"
#include "progress/SqlStatements.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace notara::progress {

namespace {

// SQLite's primary result codes, as the driver reports them.
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteCantOpen = 14;
constexpr int SqliteNotADatabase = 26;

int primaryCode(const QSqlError& error)
{
    // SQLite keeps the primary code in the low byte of an extended one, so 517 (a busy snapshot)
    // masks to 5, SqliteBusy. Text that is not a number gives 0, which failFromSql() files under
    // Other.
    return error.nativeErrorCode().toInt() & 0xff;
}

QString uniqueConnectionName()
{
    // Connection names are shared by the whole process, and adding a second one of the same name
    // would replace the first. The counter is atomic because objects may be made on different
    // threads.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("notara-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

HistoryDatabase::HistoryDatabase(const QString& path, QObject* parent)
    : HistoryDatabase(path, DefaultBusyTimeout, parent)
{
}

HistoryDatabase::HistoryDatabase(const QString& path, std::chrono::milliseconds busyTimeout, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_busyTimeout(busyTimeout)
    , m_connection(uniqueConnectionName())
{
    // The result is dropped because m_error already holds it. recordingStopped() is emitted here
    // before a caller can have connected to it, so a failure at start has to be read from
    // isRecording() or errorText().
    open();
}

HistoryDatabase::~HistoryDatabase()
{
    // The prepared statements belong to the connection and have to go before it is closed.
    m_insertAnswer.reset();
    m_insertLineAnswer.reset();
    {
        // The inner block ends this handle's life before removeDatabase(), which warns that the
        // connection is still in use while a QSqlDatabase copy exists.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString HistoryDatabase::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("history.sqlite"));
}

// Each early return has already gone through fail(), here or in the method called, so a false
// result always comes with m_error set. The reverse is what the record calls rely on: while
// isRecording() is true, both insert statements exist.
bool HistoryDatabase::open()
{
    const QFileInfo file(m_path);
    if (!QDir().mkpath(file.absolutePath())) {
        fail(Failure::Other, file.absolutePath());
        return false;
    }
    // SQLite would open a write-protected file for reading without a word,
    // and the log beside it needs a writable folder.
    if ((file.exists() && !file.isWritable()) || !QFileInfo(file.absolutePath()).isWritable()) {
        fail(Failure::ReadOnly, QString());
        return false;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_path);
    // Writes run on a thread of their own, so waiting for a lock costs the
    // window nothing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout.count()));
    if (!db.open()) {
        failFromSql(db.lastError());
        return false;
    }

    // Reads first: a damaged or newer file is refused before anything is written.
    QSqlQuery query(db);
    // SQLite opens a file without looking inside it, so db.open() succeeds even on one that is no
    // database. This first read is where such a file is found out.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next()) {
        failFromSql(query.lastError());
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        failFromSql(query.lastError());
        return false;
    }
    // A file just created reports 0, so upgrade() runs each step with a version above 0 on it.
    const int version = query.value(0).toInt();
    if (version > currentSchemaVersion()) {
        fail(Failure::Newer, QString());
        return false;
    }

    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !query.next()) {
        failFromSql(query.lastError());
        return false;
    }
    if (query.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0) {
        fail(Failure::Locked, QString());
        return false;
    }
    // In WAL mode NORMAL loses nothing to a killed process, only to a power cut.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !query.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
        failFromSql(query.lastError());
        return false;
    }

    // The upgrade comes first because closing runs, and preparing the inserts below, name columns
    // that an older file may not have yet.
    if (!upgrade(version) || !closeDanglingRuns())
        return false;

    // Prepared once and kept, so that recording an answer only binds values and executes.
    m_insertAnswer = std::make_unique<QSqlQuery>(db);
    if (!m_insertAnswer->prepare(QStringLiteral(
            "INSERT INTO answers (run_id, answered_at, note, picture, answered_note, outcome, response_ms, input)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
        failFromSql(m_insertAnswer->lastError());
        return false;
    }
    m_insertLineAnswer = std::make_unique<QSqlQuery>(db);
    // The picture is a literal 0 in the fourth place, so eleven columns take ten bound values;
    // recordLineAnswer() must bind them in this order.
    if (!m_insertLineAnswer->prepare(QStringLiteral(
            "INSERT INTO answers (run_id, answered_at, note, picture, answered_note, outcome, response_ms, input,"
            " line_position, ms_from_previous, key_fifths) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"))) {
        failFromSql(m_insertLineAnswer->lastError());
        return false;
    }
    return true;
}

// The write lock is taken even when there is nothing to upgrade: it is how a
// file that another program is writing is found at start rather than at the
// first answer.
bool HistoryDatabase::upgrade(int fromVersion)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        failFromSql(query.lastError());
        return false;
    }
    // All steps share one transaction, and user_version is part of it: a failure halfway rolls
    // back both tables and number, leaving the file at fromVersion. A file at version 1 skips step
    // 1 and starts at 2. The steps have to be in ascending order, since the last one run leaves
    // its number in the file.
    for (const SchemaStep& step : schemaSteps()) {
        if (step.version <= fromVersion)
            continue;
        QString error;
        if (!step.apply(db, error)
            || !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(step.version))) {
            // Taken before the ROLLBACK, which would overwrite it. It is valid only when setting
            // user_version failed; when the step itself failed, the query's last statement had
            // succeeded and the step's own text in `error` is used.
            const QSqlError sqlError = query.lastError();
            // cppcheck-suppress ignoredReturnErrorCode ; the first error is the one to tell
            query.exec(QStringLiteral("ROLLBACK"));
            if (sqlError.isValid())
                failFromSql(sqlError);
            else
                fail(Failure::Other, error);
            return false;
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        const QSqlError sqlError = query.lastError();
        // cppcheck-suppress ignoredReturnErrorCode ; the first error is the one to tell
        query.exec(QStringLiteral("ROLLBACK"));
        failFromSql(sqlError);
        return false;
    }
    return true;
}

// A run cut short by a kill has answers but no end: it is closed from them,
// so its score and time still reach the chart.
bool HistoryDatabase::closeDanglingRuns()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id, started_at FROM runs WHERE ended_at IS NULL"))) {
        failFromSql(query.lastError());
        return false;
    }
    // The list is read out in full first, because closeRun() updates the same table this query is
    // walking.
    std::vector<std::pair<qint64, qint64>> runs;
    while (query.next())
        runs.emplace_back(query.value(0).toLongLong(), query.value(1).toLongLong());
    for (const auto& [run, startedAt] : runs) {
        QSqlQuery answers(db);
        // The end is the time of the last answer. A run without answers has no maximum, so
        // coalesce() falls back to its start and it ends with a length of zero.
        if (!execPrepared(answers, QStringLiteral("SELECT coalesce(max(answered_at), ?) FROM answers WHERE run_id = ?"),
                          {startedAt, run})
            || !answers.next()) {
            failFromSql(answers.lastError());
            return false;
        }
        RunEnd end;
        end.endedAt = QDateTime::fromMSecsSinceEpoch(answers.value(0).toLongLong());
        if (!closeRun(run, end))
            return false;
    }
    return true;
}

// The run's row is inserted at once with no end time, which is how closeDanglingRuns() recognises
// it if the program dies before finishRun(). The input is a placeholder until closeRun() sets it
// from the answers.
qint64 HistoryDatabase::startRun(const RunStart& run)
{
    if (!isRecording())
        return -1;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!execPrepared(query, QStringLiteral(
            "INSERT INTO runs (started_at, chapter, seconds_per_note, input, mode, key_fifths) VALUES (?, ?, ?, ?, ?, ?)"),
            {run.startedAt.toMSecsSinceEpoch(), drill::chapterCode(run.chapter), run.secondsPerNote,
             QLatin1String(NoInputName), modeName(run.mode),
             run.key ? QVariant(run.key->fifths()) : QVariant()})) {
        failFromSql(query.lastError());
        return -1;
    }
    m_run = query.lastInsertId().toLongLong();
    m_runMode = run.mode;
    return m_run;
}

bool HistoryDatabase::recordAnswer(const AnswerRecord& answer)
{
    // A refusal here is not a failure: it returns false without calling fail(), so recording goes
    // on with the next answer.
    if (!isRecording() || m_run < 0 || m_runMode != RunMode::Notes || !isKeyboardNote(answer.note))
        return false;
    // Values are bound by position, so these calls must keep the order of the columns in the
    // statement prepared by open().
    m_insertAnswer->addBindValue(m_run);
    m_insertAnswer->addBindValue(answer.answeredAt.toMSecsSinceEpoch());
    m_insertAnswer->addBindValue(answer.note);
    m_insertAnswer->addBindValue(answer.picture.storedNumber());
    // An answered note of 0 or less is stored as NULL, as is a missing input below; a negative
    // response time is stored as 0.
    m_insertAnswer->addBindValue(answer.answeredNote > 0 ? QVariant(answer.answeredNote) : QVariant());
    m_insertAnswer->addBindValue(outcomeName(answer.outcome));
    m_insertAnswer->addBindValue(std::max(0, answer.responseMs));
    m_insertAnswer->addBindValue(answer.input ? QVariant(inputName(*answer.input)) : QVariant());
    if (!m_insertAnswer->exec()) {
        failFromSql(m_insertAnswer->lastError());
        return false;
    }
    return true;
}

bool HistoryDatabase::recordLineAnswer(const LineAnswerRecord& answer)
{
    if (!isRecording() || m_run < 0 || m_runMode == RunMode::Notes || !isKeyboardNote(answer.note))
        return false;
    // The time comes from a clock outside; a number that does not fit is
    // kept at the longest that does rather than refused.
    const int ms = int(std::clamp<qint64>(answer.msFromPrevious, 0, std::numeric_limits<int>::max()));
    // A key number outside 0 to 127 is stored as NULL, while the answer itself is still recorded.
    const bool midiKey = answer.answeredNote >= 0 && answer.answeredNote <= 127;
    m_insertLineAnswer->addBindValue(m_run);
    m_insertLineAnswer->addBindValue(answer.answeredAt.toMSecsSinceEpoch());
    m_insertLineAnswer->addBindValue(answer.note);
    m_insertLineAnswer->addBindValue(midiKey ? QVariant(answer.answeredNote) : QVariant());
    m_insertLineAnswer->addBindValue(outcomeName(answer.right ? AnswerOutcome::Right : AnswerOutcome::Wrong));
    m_insertLineAnswer->addBindValue(ms);
    m_insertLineAnswer->addBindValue(inputName(answer.input));
    m_insertLineAnswer->addBindValue(std::max(0, answer.position));
    // The same time is bound twice, as response_ms and as ms_from_previous. The first lets
    // closeRun() take a median for runs of lines as it does for single notes; the second is what
    // HistoryQueries::lineDays() adds up.
    m_insertLineAnswer->addBindValue(ms);
    m_insertLineAnswer->addBindValue(answer.key.fifths());
    if (!m_insertLineAnswer->exec()) {
        failFromSql(m_insertLineAnswer->lastError());
        return false;
    }
    return true;
}

bool HistoryDatabase::finishRun(const RunEnd& end)
{
    if (!isRecording() || m_run < 0)
        return false;
    const qint64 run = m_run;
    // Cleared before closing, so a second finishRun() is refused even if this one fails. A run
    // whose update failed keeps its NULL end and is closed the next time the file is opened for
    // recording.
    m_run = -1;
    return closeRun(run, end);
}

// Works only from the rows in the file, not from anything kept in memory, so the same code serves
// a run that just ended and one found dangling at start. The median is taken here because SQLite
// has no built-in function for it in every build.
bool HistoryDatabase::closeRun(qint64 run, const RunEnd& end)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery times(db);
    times.setForwardOnly(true);
    if (!execPrepared(times, QStringLiteral("SELECT response_ms FROM answers WHERE run_id = ?"), {run})) {
        failFromSql(times.lastError());
        return false;
    }
    std::vector<int> values;
    while (times.next())
        values.push_back(times.value(0).toInt());

    QSqlQuery query(db);
    if (!execPrepared(query, QStringLiteral(
            "UPDATE runs SET ended_at = ?, completed = ?, median_ms = ?, %1, %2 WHERE id = ?")
            .arg(QLatin1String(RunCountsFromAnswers), QLatin1String(RunInputFromAnswers)),
            {end.endedAt.toMSecsSinceEpoch(), end.completed ? 1 : 0,
             values.empty() ? QVariant() : QVariant(median(values)), run})) {
        failFromSql(query.lastError());
        return false;
    }
    return true;
}

// Sorts SQLite's codes into the failures that have a message of their own. The error text is
// passed on only for the rest, since the other messages do not show a detail.
void HistoryDatabase::failFromSql(const QSqlError& error)
{
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        fail(Failure::Locked, QString());
        break;
    case SqliteReadOnly:
        fail(Failure::ReadOnly, QString());
        break;
    case SqliteCorrupt:
    case SqliteNotADatabase:
        fail(Failure::Damaged, QString());
        break;
    case SqliteCantOpen:
    default:
        fail(Failure::Other, error.text());
        break;
    }
}

void HistoryDatabase::fail(Failure failure, const QString& detail)
{
    // Only the first failure is kept and announced; later ones, often caused by it, change
    // nothing. m_error is never cleared, so recording resumes only with a new object.
    if (!m_error.isEmpty())
        return;
    const QString file = QDir::toNativeSeparators(m_path);
    switch (failure) {
    case Failure::Locked:
        m_error = tr("学习记录 %1 正被另一个程序写入，本次不记录练习。").arg(file);
        break;
    case Failure::ReadOnly:
        m_error = tr("学习记录 %1 不可写，本次不记录练习。").arg(file);
        break;
    case Failure::Damaged:
        m_error = tr("学习记录 %1 已损坏（文件保持原样），本次不记录练习。").arg(file);
        break;
    case Failure::Newer:
        m_error = tr("学习记录 %1 来自更新版本的 Notara，本次不记录练习。").arg(file);
        break;
    case Failure::Other:
        m_error = tr("无法打开学习记录 %1（%2），本次不记录练习。").arg(file, detail);
        break;
    }
    // The record calls check isRecording() before touching these pointers, so m_error must be set
    // by the time they are reset.
    m_insertAnswer.reset();
    m_insertLineAnswer.reset();
    emit recordingStopped(m_error);
}

} // namespace notara::progress
