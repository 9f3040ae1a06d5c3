#pragma once

#include "progress/HistoryTypes.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace notara::progress {

class HistoryDatabase;

// The window thread's side of the history file. Each call hands its record
// to a thread of its own that writes it to HistoryDatabase, one transaction
// per answer: a commit costs about a turn's own work on this machine (see
// bench/progress_bench.cpp), far more than the window may spend, and is
// written within a millisecond or so, long before the next note shows.
//
// Use from the window thread only: startRun() when a run starts,
// recordAnswer() as each turn closes, finishRun() when it ends. When the
// file cannot be recorded to, recordingStopped() comes once with the line to
// show, and every later call does nothing.
class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    explicit HistoryRecorder(const QString& path, QObject* parent = nullptr);
    // Writes what is still queued, then closes the file.
    ~HistoryRecorder() override;

    bool isRecording() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }

    void startRun(const RunStart& run);
    void recordAnswer(const AnswerRecord& answer);
    void finishRun(const RunEnd& end);

    // Blocks until every record handed over so far is in the file.
    void waitForWrites();

signals:
    void recordingStopped(const QString& text);
    // The run handed to finishRun() is in the file: the progress window and
    // the after-run line can read it.
    void runFinished();

private:
    void onStopped(const QString& text);
    template <typename Write>
    void post(Write write);

    QThread m_thread;
    QObject* m_writer;
    HistoryDatabase* m_database = nullptr; // lives on m_thread
    QString m_error;
};

} // namespace notara::progress
