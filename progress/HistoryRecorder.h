#pragma once

#include "progress/HistoryTypes.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace notara::progress {

class HistoryDatabase;

// The window thread's side of the history file. Each call hands its record
// to a thread of its own that writes it to HistoryDatabase, one transaction
// per answer: a commit takes about 100 us on this machine, half a turn's own
// work (see bench/progress_bench.cpp), and is written within a millisecond
// or so, long before the next note shows 200 ms later.
//
// Use from the window thread only: startRun() when a run starts,
// recordAnswer() as each turn closes (recordLineAnswer() as each key of a
// line is played), finishRun() when it ends. When the file cannot be
// recorded to, recordingStopped() comes once with the line to show, and
// every later call does nothing.
class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    explicit HistoryRecorder(const QString& path, QObject* parent = nullptr);
    // Writes what is still queued, then closes the file.
    ~HistoryRecorder() override;

    bool isRecording() const { return m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    QString path() const { return m_path; }

    void startRun(const RunStart& run);
    void recordAnswer(const AnswerRecord& answer);
    void recordLineAnswer(const LineAnswerRecord& answer);
    void finishRun(const RunEnd& end);

    // Blocks until every record handed over so far is in the file. What the
    // writer has to tell arrives with the window thread's next events.
    void waitForWrites();

signals:
    void recordingStopped(const QString& text);
    // The run handed to finishRun() is in the file: the progress window and
    // the after-run line can read it.
    void runFinished();

private slots:
    // Called by name, so that nothing the writer thread builds is read here
    // except through m_mutex.
    void deliverNotices();

private:
    using Job = std::function<void(HistoryDatabase&)>;
    void post(Job job);
    void writeAll(const QString& path);

    const QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_jobsChanged;
    std::deque<Job> m_jobs;        // guarded by m_mutex
    // True until the writer has opened the file and told of a refusal, so that
    // waitForWrites() waits for that too.
    bool m_writing = true;         // guarded by m_mutex
    bool m_closing = false;        // guarded by m_mutex
    QString m_stopNotice;          // guarded by m_mutex
    int m_finishedRuns = 0;        // guarded by m_mutex
    bool m_writerStopped = false;  // guarded by m_mutex
    std::thread m_writer;

    QString m_error;               // the window thread's
};

} // namespace notara::progress
