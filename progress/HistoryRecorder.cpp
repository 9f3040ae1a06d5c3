/*
 * Queues each record as a closure on the caller's thread and lets one writer thread run the
 * closures against a database that only this thread touches. The mutex guards the queue and the
 * flags both threads share; one condition variable signals new work, closing and an idle writer
 * alike. News travels back through queued calls to deliverNotices(), so the signals are emitted by
 * the thread the recorder lives in.
 */
#include "progress/HistoryRecorder.h"

#include "progress/HistoryDatabase.h"

namespace notara::progress {

HistoryRecorder::HistoryRecorder(const QString& path, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_writer([this, path]() { writeAll(path); })
{
}

HistoryRecorder::~HistoryRecorder()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_jobsChanged.notify_all();
    m_writer.join();
}

// The writer thread: opens the file, then runs the jobs in order until the
// recorder closes and nothing is left.
void HistoryRecorder::writeAll(const QString& path)
{
    HistoryDatabase database(path);
    bool stopped = false;
    for (;;) {
        // Checked before the writer is marked idle, so a refusal by the open or by a job has
        // queued its notice by the time waitForWrites() returns.
        if (!stopped && !database.isRecording()) {
            stopped = true;
            {
                std::lock_guard lock(m_mutex);
                m_stopNotice = database.errorText();
                m_writerStopped = true;
            }
            QMetaObject::invokeMethod(this, "deliverNotices", Qt::QueuedConnection);
        }
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_writing = false;
            m_jobsChanged.notify_all();
            m_jobsChanged.wait(lock, [this]() { return m_closing || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_writing = true;
        }
        job(database);
    }
}

void HistoryRecorder::post(Job job)
{
    if (!isRecording())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Covers the time between the writer's stop and the delivery of its notice, when m_error
        // is still empty.
        if (m_writerStopped)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_jobsChanged.notify_all();
}

void HistoryRecorder::startRun(const RunStart& run)
{
    post([run](HistoryDatabase& db) { db.startRun(run); });
}

void HistoryRecorder::recordAnswer(const AnswerRecord& answer)
{
    post([answer](HistoryDatabase& db) { db.recordAnswer(answer); });
}

void HistoryRecorder::recordLineAnswer(const LineAnswerRecord& answer)
{
    post([answer](HistoryDatabase& db) { db.recordLineAnswer(answer); });
}

void HistoryRecorder::finishRun(const RunEnd& end)
{
    post([this, end](HistoryDatabase& db) {
        if (!db.finishRun(end))
            return;
        {
            std::lock_guard lock(m_mutex);
            ++m_finishedRuns;
        }
        QMetaObject::invokeMethod(this, "deliverNotices", Qt::QueuedConnection);
    });
}

void HistoryRecorder::waitForWrites()
{
    std::unique_lock lock(m_mutex);
    m_jobsChanged.wait(lock, [this]() { return m_jobs.empty() && !m_writing; });
}

void HistoryRecorder::deliverNotices()
{
    QString stopNotice;
    int finishedRuns = 0;
    {
        std::lock_guard lock(m_mutex);
        stopNotice = m_stopNotice;
        // Taking the whole count lets calls overlap: if two runs finish before the first call is
        // handled, it emits twice and the second finds 0.
        finishedRuns = std::exchange(m_finishedRuns, 0);
    }
    // The mutex is released by now, so a slot may call back into the recorder without a deadlock.
    for (int i = 0; i < finishedRuns; ++i)
        emit runFinished();
    if (!stopNotice.isEmpty() && m_error.isEmpty()) {
        m_error = stopNotice;
        emit recordingStopped(m_error);
    }
}

} // namespace notara::progress
