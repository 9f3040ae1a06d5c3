#include "progress/HistoryRecorder.h"

#include "progress/HistoryDatabase.h"

namespace notara::progress {

HistoryRecorder::HistoryRecorder(const QString& path, QObject* parent)
    : QObject(parent)
    , m_writer(new QObject)
{
    m_thread.setObjectName(QStringLiteral("history writer"));
    m_writer->moveToThread(&m_thread);
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(m_writer, [this, path]() {
        m_database = new HistoryDatabase(path);
        if (!m_database->isRecording()) {
            const QString text = m_database->errorText();
            QMetaObject::invokeMethod(this, [this, text]() { onStopped(text); }, Qt::QueuedConnection);
        }
        connect(m_database, &HistoryDatabase::recordingStopped, this, &HistoryRecorder::onStopped);
    }, Qt::QueuedConnection);
}

HistoryRecorder::~HistoryRecorder()
{
    QMetaObject::invokeMethod(m_writer, [this]() {
        delete m_database;
        m_database = nullptr;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_writer;
}

template <typename Write>
void HistoryRecorder::post(Write write)
{
    if (!isRecording())
        return;
    QMetaObject::invokeMethod(m_writer, [this, write]() { write(*m_database); }, Qt::QueuedConnection);
}

void HistoryRecorder::startRun(const RunStart& run)
{
    post([run](HistoryDatabase& db) { db.startRun(run); });
}

void HistoryRecorder::recordAnswer(const AnswerRecord& answer)
{
    post([answer](HistoryDatabase& db) { db.recordAnswer(answer); });
}

void HistoryRecorder::finishRun(const RunEnd& end)
{
    post([this, end](HistoryDatabase& db) {
        if (db.finishRun(end))
            QMetaObject::invokeMethod(this, &HistoryRecorder::runFinished, Qt::QueuedConnection);
    });
}

void HistoryRecorder::waitForWrites()
{
    QMetaObject::invokeMethod(m_writer, []() {}, Qt::BlockingQueuedConnection);
}

void HistoryRecorder::onStopped(const QString& text)
{
    if (!m_error.isEmpty())
        return;
    m_error = text;
    emit recordingStopped(text);
}

} // namespace notara::progress
