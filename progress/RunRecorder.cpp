#include "progress/RunRecorder.h"

#include "drill/DrillState.h"
#include "progress/HistoryRecorder.h"
#include "progress/RunSummary.h"
#include "progress/WeakNoteWeights.h"

#include <QDateTime>

namespace notara::progress {

RunRecorder::RunRecorder(const QString& historyPath, const drill::DrillState& state, QObject* parent)
    : QObject(parent)
    , m_path(historyPath)
    , m_state(state)
    , m_history(std::make_unique<HistoryRecorder>(historyPath))
{
    connect(m_history.get(), &HistoryRecorder::recordingStopped, this, &RunRecorder::summaryChanged);
}

RunRecorder::~RunRecorder() = default;

drill::Target RunRecorder::pickTarget(int chapter, drill::RandomSource& random)
{
    if (chapter != WeakNotesChapter)
        return drill::pickTarget(chapter, random);
    return pickWeakNote(m_weakNoteStats, random);
}

HistoryQueries& RunRecorder::queries()
{
    // Opened at the first run, when the recorder has made the file.
    if (!m_queries)
        m_queries = std::make_unique<HistoryQueries>(m_path);
    return *m_queries;
}

void RunRecorder::refreshWeakNotes()
{
    // Read here, between notes, not while one waits for its answer: 2 ms on
    // a long history.
    m_weakNoteStats = queries().noteStats(HistoryFilter());
}

void RunRecorder::runStarted()
{
    m_running = true;
    m_runAnswers.clear();
    m_earlierRuns = queries().runs(HistoryFilter());
    if (m_state.chapter == WeakNotesChapter)
        refreshWeakNotes();
    RunStart run;
    run.startedAt = QDateTime::currentDateTime();
    run.chapter = m_state.chapter;
    run.secondsPerNote = m_state.speedSeconds;
    run.input = m_state.midiInputPresent ? AnswerInput::Midi : AnswerInput::Mouse;
    m_history->startRun(run);
}

void RunRecorder::noteShown(int, int)
{
    m_sinceShown.start();
    m_answerMs = -1;
}

void RunRecorder::keyAnswered(int)
{
    if (!m_sinceShown.isValid())
        return;
    m_answerMs = int(m_sinceShown.elapsed());
    // Only a MIDI keyboard's notes arrive inside its replay; every other
    // answer is a click.
    m_answerInput = m_state.fromMidiInput ? AnswerInput::Midi : AnswerInput::Mouse;
}

void RunRecorder::turnClosed(int note, int picture, int answered)
{
    if (!m_running || !m_sinceShown.isValid())
        return;
    AnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = note;
    answer.picture = picture;
    answer.answeredNote = answered;
    answer.outcome = answered == 0 ? AnswerOutcome::TimeOut
                                   : answered == note ? AnswerOutcome::Right : AnswerOutcome::Wrong;
    answer.responseMs = answered == 0 || m_answerMs < 0 ? drill::PracticeRun::answerTimeFor(m_state.speedSeconds)
                                                        : m_answerMs;
    answer.input = m_answerInput;
    m_history->recordAnswer(answer);
    m_runAnswers.push_back(answer);
    if (m_state.chapter == WeakNotesChapter)
        refreshWeakNotes();
}

void RunRecorder::runStopped(bool completed)
{
    if (!m_running)
        return;
    m_running = false;
    m_sinceShown.invalidate();
    RunEnd end;
    end.endedAt = QDateTime::currentDateTime();
    end.rightCount = m_state.rightCount;
    end.wrongCount = m_state.wrongCount;
    end.completed = completed;
    m_history->finishRun(end);
    if (m_history->isRecording())
        emit summaryChanged(runSummary(m_runAnswers, m_earlierRuns));
}

} // namespace notara::progress
