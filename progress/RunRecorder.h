#pragma once

#include "drill/NotePicker.h"
#include "drill/PracticeRun.h"
#include "progress/HistoryQueries.h"
#include "progress/HistoryTypes.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <vector>

namespace notara::drill {
struct DrillState;
class RandomSource;
}

namespace notara::progress {

class HistoryRecorder;

// Keeps a run's judged notes in the learner's history as they happen, draws
// the weak-note choice's targets from that history, and says after a run
// how it went.
class RunRecorder final : public QObject, public drill::RunObserver {
    Q_OBJECT
public:
    RunRecorder(const QString& historyPath, const drill::DrillState& state, QObject* parent = nullptr);
    ~RunRecorder() override;

    HistoryRecorder& history() const { return *m_history; }
    QString historyPath() const { return m_path; }

    // The next target: from the weights of the learner's weak notes for the
    // weak-note choice, else the chapter's own draw.
    drill::Target pickTarget(int chapter, drill::RandomSource& random);

    void runStarted() override;
    void noteShown(int note, int picture) override;
    void keyAnswered(int note) override;
    void turnClosed(int note, int picture, int answered) override;
    void runStopped(bool completed) override;

signals:
    // The line for beside the counts after a run, or why nothing is kept.
    void summaryChanged(const QString& text);

private:
    HistoryQueries& queries();
    void refreshWeakNotes();

    QString m_path;
    const drill::DrillState& m_state;
    std::unique_ptr<HistoryRecorder> m_history;
    std::unique_ptr<HistoryQueries> m_queries;
    QElapsedTimer m_sinceShown;
    int m_answerMs = -1;
    AnswerInput m_answerInput = AnswerInput::Mouse;
    std::vector<AnswerRecord> m_runAnswers;
    std::vector<RunPoint> m_earlierRuns;
    NoteStatsTable m_weakNoteStats{};
    bool m_running = false;
};

} // namespace notara::progress
