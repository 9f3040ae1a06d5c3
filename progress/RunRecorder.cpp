#include "progress/RunRecorder.h"

#include "progress/HistoryRecorder.h"
#include "progress/RunSummary.h"
#include "progress/WeakNoteWeights.h"

#include <QDateTime>

#include <utility>

namespace notara::progress {

RunRecorder::RunRecorder(const QString& historyPath, const drill::PracticeRun& run, QObject* parent)
    : QObject(parent)
    , m_path(historyPath)
    , m_run(run)
    , m_history(std::make_unique<HistoryRecorder>(historyPath))
{
    connect(m_history.get(), &HistoryRecorder::recordingStopped, this, &RunRecorder::summaryChanged);
}

RunRecorder::~RunRecorder() = default;

drill::NotePicture RunRecorder::pickTarget(drill::Chapter chapter, drill::RandomSource& random)
{
    if (chapter != drill::Chapter::WeakNotes)
        return drill::pickTarget(chapter, random);
    // Read between notes, not while one waits for its answer: 2 ms on a long
    // history.
    return pickWeakNote(queries().noteStats(HistoryFilter()), random);
}

NoteWeights RunRecorder::weakNoteWeights()
{
    return progress::weakNoteWeights(queries().noteStats(HistoryFilter()));
}

HistoryQueries& RunRecorder::queries()
{
    // The recorder makes the file on its own thread, maybe not yet at the
    // first run of a new learner: a reader that found none tries again.
    if (!m_queries || !m_queries->isOpen())
        m_queries = std::make_unique<HistoryQueries>(m_path);
    return *m_queries;
}

void RunRecorder::runStarted()
{
    m_running = true;
    m_stretchOpen = false;
    m_runAnswers.clear();
    m_earlierRuns = queries().runs(HistoryFilter());
}

void RunRecorder::startStretch(drill::Chapter chapter)
{
    RunStart run;
    run.startedAt = QDateTime::currentDateTime();
    run.chapter = chapter;
    run.secondsPerNote = m_run.speedSeconds();
    m_history->startRun(run);
    m_chapter = chapter;
    m_stretchOpen = true;
    m_runAnswers.clear();
}

void RunRecorder::finishStretch(bool completed)
{
    if (!std::exchange(m_stretchOpen, false))
        return;
    RunEnd end;
    end.endedAt = QDateTime::currentDateTime();
    end.completed = completed;
    m_history->finishRun(end);
}

void RunRecorder::noteShown(int, const drill::NotePicture&)
{
    // The note was drawn from the chapter chosen now; the stored run begins
    // with the first note, so a run stopped before it keeps nothing.
    if (m_running && (!m_stretchOpen || m_chapter != m_run.chapter())) {
        finishStretch(false);
        startStretch(m_run.chapter());
    }
    m_sinceShown.start();
    m_answerMs = -1;
    m_answerInput.reset();
}

void RunRecorder::keyAnswered(int, AnswerInput input)
{
    if (!m_sinceShown.isValid())
        return;
    m_answerMs = int(m_sinceShown.elapsed());
    m_answerInput = input;
}

void RunRecorder::turnClosed(int note, const drill::NotePicture& picture, int answered)
{
    if (!m_running || !m_stretchOpen || !m_sinceShown.isValid())
        return;
    AnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = note;
    answer.picture = picture;
    answer.answeredNote = answered;
    answer.outcome = answered == 0 ? AnswerOutcome::TimeOut
                                   : answered == note ? AnswerOutcome::Right : AnswerOutcome::Wrong;
    answer.responseMs = answered == 0 || m_answerMs < 0 ? drill::PracticeRun::answerTimeFor(m_run.speedSeconds())
                                                        : m_answerMs;
    // A note left to run out was answered by nobody, whatever answered the
    // note before it.
    answer.input = answered == 0 ? std::nullopt : m_answerInput;
    m_history->recordAnswer(answer);
    m_runAnswers.push_back(answer);
}

void RunRecorder::runStopped(bool completed)
{
    if (!m_running)
        return;
    m_running = false;
    m_sinceShown.invalidate();
    finishStretch(completed);
    if (m_history->isRecording())
        emit summaryChanged(runSummary(m_runAnswers, m_earlierRuns));
}

} // namespace notara::progress
