/*
 * Reads the history for the progress window's figures and charts and for the CSV export, over a
 * read-only connection of its own. Every query builds its result from the file when called and
 * keeps nothing between calls. A file that is absent, unreadable or fails a query gives an empty
 * or partly filled result instead of an error; only exportCsv() reports failure. Files from before
 * run modes are still read: runs() and exportCsv() treat their runs as single notes, while the
 * queries on tests and lines return nothing.
 */
#include "progress/HistoryQueries.h"

#include "progress/CsvExport.h"
#include "progress/HistorySchema.h"
#include "progress/Median.h"
#include "progress/NoteName.h"
#include "progress/SqlStatements.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QIODevice>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace notara::progress {

namespace {

QString uniqueConnectionName()
{
    // HistoryDatabase counts its own connections from 0 as well, so the "reader" in this name is
    // what keeps the two from clashing.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("notara-history-reader-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The filter's conditions on an answer `a` of a run `r`, with its two values.
const char* const FilterCondition = "a.answered_at >= :since AND (:chapter < 0 OR r.chapter = :chapter2)";

// Serves each query that takes a filter, including runs() and tests(), which spell out the
// condition themselves to compare ended_at. Their placeholders must keep these three names.
void bindFilter(QSqlQuery& query, const HistoryFilter& filter)
{
    query.bindValue(QStringLiteral(":since"), filter.since().toMSecsSinceEpoch());
    // Without a chapter the code is -1, which makes ":chapter < 0" true and lets every chapter
    // through. This needs real chapter codes to be 0 or more. The value is bound under two names
    // because the condition uses it twice.
    const int chapter = filter.chapter ? drill::chapterCode(*filter.chapter) : -1;
    query.bindValue(QStringLiteral(":chapter"), chapter);
    query.bindValue(QStringLiteral(":chapter2"), chapter);
}

} // namespace

// The periods are rolling, not calendar weeks or months: with now at 15:00 on 10 March, Week
// begins at 15:00 on 3 March. All begins at the epoch, so the queries can always compare against a
// time.
QDateTime HistoryFilter::since() const
{
    switch (period) {
    case Period::Week:
        return now.addDays(-7);
    case Period::Month:
        return now.addDays(-30);
    case Period::All:
        break;
    }
    return QDateTime::fromMSecsSinceEpoch(0);
}

HistoryQueries::HistoryQueries(const QString& path)
    : m_connection(uniqueConnectionName())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Read-only, so a chart can never alter the history. A lock is waited for 200 ms at most,
    // after which the query fails and its result stays empty.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=200"));
    // An unreadable file reads as empty: every query checks isOpen().
    if (QFileInfo::exists(path))
        db.open(); // cppcheck-suppress ignoredReturnErrorCode
}

HistoryQueries::~HistoryQueries()
{
    {
        // The handle must be gone before removeDatabase(), hence the inner block.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool HistoryQueries::isOpen() const
{
    return QSqlDatabase::database(m_connection, false).isOpen();
}

// Asked each time: the recorder may upgrade the file while this reads it.
bool HistoryQueries::hasRunModes() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A failed read of the version counts as an older file, so callers avoid columns that may not
    // exist.
    return query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
        && query.value(0).toInt() >= ReadingLinesVersion;
}

// Returns a row for each note, answered or not, at index note - LowestNote. The figures cover only
// the latest RecentAnswersPerNote answers that pass the filter, not all of them, and answers from
// every run mode count.
NoteStatsTable HistoryQueries::noteStats(const HistoryFilter& filter) const
{
    NoteStatsTable stats;
    for (int i = 0; i < KeyCount; ++i)
        stats[i].note = LowestNote + i;

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return stats;
    // One indexed look-up per note reads only its latest answers; a single
    // ranking query over every answer took fifty times as long on 100,000
    // answers (bench/progress_bench.cpp).
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The comparison yields 1 or 0, so adding up the first column counts the right answers. The
    // limit applies after the filter, and the id settles the order of answers with the same time.
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT a.outcome = 'right', a.response_ms, a.picture FROM answers a JOIN runs r ON r.id = a.run_id"
        " WHERE a.note = :note AND %1 ORDER BY a.answered_at DESC, a.id DESC LIMIT :recent")
        .arg(QLatin1String(FilterCondition)));
    if (!prepared)
        return stats;
    for (NoteStats& entry : stats) {
        // The statement is prepared once and run once per note; only :note differs between rounds.
        bindFilter(query, filter);
        query.bindValue(QStringLiteral(":note"), entry.note);
        query.bindValue(QStringLiteral(":recent"), RecentAnswersPerNote);
        if (!query.exec())
            return stats;
        std::vector<int> times;
        while (query.next()) {
            // Rows come newest first, so the latest picture is taken and older rows leave it alone
            // once it is set.
            if (!entry.lastPicture)
                entry.lastPicture = drill::NotePicture::fromStoredNumber(query.value(2).toInt());
            ++entry.answers;
            entry.right += query.value(0).toInt();
            times.push_back(query.value(1).toInt());
        }
        entry.medianMs = median(times);
        // Resets the statement so that it can be bound and run again for the next note, and ends
        // its read of the file.
        query.finish();
    }
    return stats;
}

// A run belongs to the period in which it ended, so one begun before the limit and finished after
// it is included. Runs still open or without a counted answer are left out, and a missing median
// is read as 0.
std::vector<RunPoint> HistoryQueries::runs(const HistoryFilter& filter) const
{
    std::vector<RunPoint> points;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return points;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT id, ended_at, chapter, right_count, wrong_count, coalesce(median_ms, 0) FROM runs r"
        " WHERE ended_at IS NOT NULL AND ended_at >= :since AND right_count + wrong_count > 0"
        " AND (:chapter < 0 OR r.chapter = :chapter2) AND %1 ORDER BY ended_at")
        .arg(hasRunModes() ? QStringLiteral("r.mode = 'notes'") : QStringLiteral("1")));
    bindFilter(query, filter);
    if (!prepared || !query.exec())
        return points;
    while (query.next()) {
        RunPoint point;
        point.run = query.value(0).toLongLong();
        point.endedAt = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong());
        point.chapter = drill::chapterFromCode(query.value(2).toInt());
        point.right = query.value(3).toInt();
        point.wrong = query.value(4).toInt();
        point.medianMs = query.value(5).toInt();
        points.push_back(point);
    }
    return points;
}

// Only tests played to their end count, since the score is the number of right notes and a test
// broken off would show too low a one.
std::vector<TestPoint> HistoryQueries::tests(const HistoryFilter& filter) const
{
    std::vector<TestPoint> points;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() || !hasRunModes())
        return points;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT id, ended_at, chapter, right_count, wrong_count FROM runs r"
        " WHERE mode = 'test' AND completed = 1 AND ended_at IS NOT NULL AND ended_at >= :since"
        " AND (:chapter < 0 OR r.chapter = :chapter2) ORDER BY ended_at"));
    bindFilter(query, filter);
    if (!prepared || !query.exec())
        return points;
    while (query.next()) {
        TestPoint point;
        point.run = query.value(0).toLongLong();
        point.endedAt = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong());
        point.chapter = drill::chapterFromCode(query.value(2).toInt());
        point.score = query.value(3).toInt();
        point.wrong = query.value(4).toInt();
        points.push_back(point);
    }
    return points;
}

std::optional<int> HistoryQueries::bestTestScore(drill::Chapter chapter) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() || !hasRunModes())
        return std::nullopt;
    QSqlQuery query(db);
    if (!execPrepared(query, QStringLiteral(
            "SELECT max(right_count) FROM runs"
            " WHERE mode = 'test' AND completed = 1 AND ended_at IS NOT NULL AND chapter = ?"),
            {drill::chapterCode(chapter)})
        || !query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toInt();
}

// Adds up practice on lines by local calendar day, oldest first; days without any are absent
// rather than zero. Only right notes are counted, but the time spent on wrong ones is in the total
// too.
std::vector<LineDay> HistoryQueries::lineDays(const HistoryFilter& filter) const
{
    std::vector<LineDay> days;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() || !hasRunModes())
        return days;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The runs of lines first, then their answers by run: SQLite would read
    // every answer otherwise, 20 ms on 100,000 against 0.1 ms for a history
    // without lines. total() adds as a real, so no stored time, however
    // long, overflows it.
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT date(a.answered_at / 1000, 'unixepoch', 'localtime') AS day, sum(a.outcome = 'right'),"
        " total(max(0, coalesce(a.ms_from_previous, 0))) FROM runs r CROSS JOIN answers a ON r.id = a.run_id"
        " WHERE r.mode = 'lines' AND %1 GROUP BY day ORDER BY day").arg(QLatin1String(FilterCondition)));
    bindFilter(query, filter);
    if (!prepared || !query.exec())
        return days;
    while (query.next()) {
        LineDay day;
        day.day = QDate::fromString(query.value(0).toString(), Qt::ISODate);
        day.rightNotes = query.value(1).toInt();
        // Converting a double too large for qint64 is undefined, so the sum is capped well inside
        // its range first.
        day.playingMs = qint64(std::min(query.value(2).toDouble(), 1e15));
        // SQLite's date() gives NULL for a time it cannot represent; that parses to an invalid
        // date and the group is dropped.
        if (day.day.isValid())
            days.push_back(day);
    }
    return days;
}

// Writes one line per answer, oldest first, as the rows are read, so a long history is not held in
// memory. A false result after writing has begun leaves a partial file in `out`. With no matching
// answers the header alone is written and the result is true.
bool HistoryQueries::exportCsv(const HistoryFilter& filter, QIODevice& out) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // For an older file, constants stand in for the three missing columns, so the positions read
    // below and the header are the same for both.
    const QString lineColumns = hasRunModes() ? QStringLiteral("r.mode, a.line_position, a.key_fifths")
                                              : QStringLiteral("'notes', NULL, NULL");
    const bool prepared = query.prepare(QStringLiteral(
        "SELECT a.run_id, a.answered_at, r.chapter, a.note, a.picture, a.answered_note, a.outcome,"
        " a.response_ms, a.input, %1 FROM answers a JOIN runs r ON r.id = a.run_id WHERE %2"
        " ORDER BY a.answered_at, a.id").arg(lineColumns, QLatin1String(FilterCondition)));
    bindFilter(query, filter);
    if (!prepared || !query.exec())
        return false;

    // Written only once the query has run, so a failing query leaves `out` untouched. The names
    // must stay in step with the fields below.
    if (out.write(csvLine({QStringLiteral("run"), QStringLiteral("time"), QStringLiteral("chapter"),
                           QStringLiteral("note"), QStringLiteral("note_name"), QStringLiteral("picture"),
                           QStringLiteral("answered_note"), QStringLiteral("outcome"),
                           QStringLiteral("response_ms"), QStringLiteral("input"), QStringLiteral("mode"),
                           QStringLiteral("line_position"), QStringLiteral("key_fifths")}).toUtf8()) < 0)
        return false;
    while (query.next()) {
        const int note = query.value(3).toInt();
        const int picture = query.value(4).toInt();
        const QVariant answered = query.value(5);
        // Times are written in UTC, so a stored 0 reads 1970-01-01T00:00:00.000Z whatever the
        // local zone. note_name is not stored but worked out from the note and its picture, and
        // NULL columns become empty fields.
        const QStringList fields = {
            query.value(0).toString(),
            QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC)
                .toString(Qt::ISODateWithMs),
            query.value(2).toString(),
            QString::number(note),
            noteName(note, drill::NotePicture::fromStoredNumber(picture)),
            QString::number(picture),
            answered.isNull() ? QString() : answered.toString(),
            query.value(6).toString(),
            query.value(7).toString(),
            query.value(8).toString(),
            query.value(9).toString(),
            query.value(10).toString(),
            query.value(11).toString(),
        };
        if (out.write(csvLine(fields).toUtf8()) < 0)
            return false;
    }
    return true;
}

} // namespace notara::progress
