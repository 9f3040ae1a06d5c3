#pragma once

#include "progress/HistoryTypes.h"

#include <QCoreApplication>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <chrono>
#include <memory>

class QSqlError;

namespace notara::progress {

// The learner's history file: one SQLite database in WAL mode, every judged
// note written in its own transaction as it is recorded, so a killed program
// loses nothing already judged. Its calls write at once on the calling
// thread; the window records through HistoryRecorder, which runs them on a
// thread of its own.
//
// A file that cannot be recorded to (locked by another writer, read-only,
// damaged, of a newer schema) is left exactly as it was: the object then
// records nothing, errorText() holds one line for the status line and
// recordingStopped() is emitted once. The drill goes on without it.
//
// Use: construct with a path (defaultPath() in the program), then per run
// startRun(), recordAnswer() for each closed turn (recordLineAnswer() for
// each key played in a run of lines), finishRun(). One run is open at a time.
class HistoryDatabase : public QObject {
    Q_OBJECT

public:
    // How long a write waits for another connection's lock, such as a copy
    // of Notara that is closing the file as this one starts, before the file
    // counts as written by another program.
    static constexpr std::chrono::milliseconds DefaultBusyTimeout{5000};

    explicit HistoryDatabase(const QString& path, QObject* parent = nullptr);
    HistoryDatabase(const QString& path, std::chrono::milliseconds busyTimeout, QObject* parent = nullptr);
    ~HistoryDatabase() override;

    // history.sqlite in the user's data folder (AppDataLocation, which
    // follows XDG_DATA_HOME).
    static QString defaultPath();

    QString path() const { return m_path; }
    bool isRecording() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    // Begins a run and returns its id, or -1 when not recording.
    qint64 startRun(const RunStart& run);
    // Adds a closed turn to the current run. A record with a note outside 36
    // to 96, outside a run, or in a run of lines is refused and changes
    // nothing.
    bool recordAnswer(const AnswerRecord& answer);
    // Adds a key played in a line to the current run of lines or test, with
    // no picture. Refused as recordAnswer() is, and in a run of single notes.
    bool recordLineAnswer(const LineAnswerRecord& answer);
    // Closes the current run with its counts and its median answer time.
    bool finishRun(const RunEnd& end);

    // The connection's name, for readers on the same thread.
    QString connectionName() const { return m_connection; }

signals:
    void recordingStopped(const QString& text);

private:
    enum class Failure { Locked, ReadOnly, Damaged, Newer, Other };

    bool open();
    bool upgrade(int fromVersion);
    bool closeDanglingRuns();
    bool closeRun(qint64 run, const RunEnd& end);
    void fail(Failure failure, const QString& detail);
    void failFromSql(const QSqlError& error);

    QString m_path;
    std::chrono::milliseconds m_busyTimeout;
    QString m_connection;
    QString m_error;
    qint64 m_run = -1;
    RunMode m_runMode = RunMode::Notes;
    std::unique_ptr<QSqlQuery> m_insertAnswer;
    std::unique_ptr<QSqlQuery> m_insertLineAnswer;
};

} // namespace notara::progress
