#include "progress/LineRecorder.h"

#include "progress/HistoryQueries.h"
#include "progress/HistoryRecorder.h"

#include <QDateTime>
#include <cmath>
#include <utility>

namespace notara::progress {

LineRecorder::LineRecorder(HistoryRecorder& history, QObject* parent)
    : QObject(parent)
    , m_history(history)
{
    connect(&m_history, &HistoryRecorder::recordingStopped, this, &LineRecorder::summaryChanged);
}

LineRecorder::~LineRecorder() = default;

void LineRecorder::sessionStarted(drill::LineMode mode, drill::Chapter chapter) noexcept
{
    // A session started over one that was never stopped ends that one first.
    if (m_running)
        finishStoredRun(false);
    m_running = true;
    m_mode = mode;
    m_chapter = chapter;
}

void LineRecorder::startStoredRun(KeySignature key)
{
    RunStart run;
    run.startedAt = QDateTime::currentDateTime();
    run.chapter = m_chapter;
    run.secondsPerNote = 0;
    run.mode = m_mode == drill::LineMode::MinuteTest ? RunMode::MinuteTest : RunMode::Lines;
    run.key = key;
    m_history.startRun(run);
    m_runOpen = true;
    m_lineFinishedInRun = false;
}

void LineRecorder::finishStoredRun(bool completed)
{
    if (!std::exchange(m_runOpen, false))
        return;
    RunEnd end;
    end.endedAt = QDateTime::currentDateTime();
    end.completed = completed;
    m_history.finishRun(end);
}

void LineRecorder::lineShown(const drill::ReadingLine& line) noexcept
{
    if (m_running && !m_runOpen)
        startStoredRun(line.key);
}

void LineRecorder::notePlayed(const drill::LinePlay& play) noexcept
{
    if (!m_running)
        return;
    if (m_runOpen && m_mode == drill::LineMode::Lines && play.chapter != m_chapter) {
        finishStoredRun(m_lineFinishedInRun);
        m_chapter = play.chapter;
    }
    if (!m_runOpen)
        startStoredRun(play.key);
    LineAnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = play.target;
    answer.answeredNote = play.played;
    answer.right = play.right;
    answer.position = play.position;
    answer.msFromPrevious = play.msFromPrevious;
    answer.key = play.key;
    answer.input = play.input;
    m_history.recordLineAnswer(answer);
}

void LineRecorder::lineFinished(const drill::LineResult& result) noexcept
{
    // A test says how it went once, at its end.
    if (!m_running || m_mode != drill::LineMode::Lines)
        return;
    m_lineFinishedInRun = true;
    if (!m_history.isRecording())
        return;
    emit summaryChanged(tr("读谱行：每分钟 %1 个音符，正确率 %2%")
                            .arg(std::lround(result.notesPerMinute()))
                            .arg(std::lround(100.0 * result.accuracy())));
}

void LineRecorder::testFinished(const drill::TestResult& result) noexcept
{
    if (!m_running || !m_history.isRecording())
        return;
    // Read before this test is stored, which happens when the session stops.
    const std::optional<int> best = earlierBest(m_chapter);
    const QString score = tr("一分钟测试：每分钟 %1 个音符，正确率 %2%")
                              .arg(result.score())
                              .arg(std::lround(100.0 * result.accuracy()));
    if (result.score() > 0 && (!best || result.score() > *best))
        emit summaryChanged(tr("%1，新的最佳成绩").arg(score));
    else if (best)
        emit summaryChanged(tr("%1，最佳 %2").arg(score).arg(*best));
    else
        emit summaryChanged(score);
}

void LineRecorder::sessionStopped(bool completed) noexcept
{
    if (!std::exchange(m_running, false))
        return;
    // Lines are complete with a line finished in this chapter's stored run.
    finishStoredRun(m_mode == drill::LineMode::Lines ? m_lineFinishedInRun : completed);
}

std::optional<int> LineRecorder::earlierBest(drill::Chapter chapter)
{
    // The writer makes the file on its own thread, maybe not yet before the
    // first test of a new learner: a reader that found none tries again.
    if (!m_queries || !m_queries->isOpen())
        m_queries = std::make_unique<HistoryQueries>(m_history.path());
    return m_queries->bestTestScore(chapter);
}

} // namespace notara::progress
