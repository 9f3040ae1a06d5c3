#pragma once

#include "drill/NotePicker.h"
#include "drill/PracticeRun.h"
#include "progress/HistoryQueries.h"
#include "progress/HistoryTypes.h"
#include "progress/WeakNoteWeights.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace notara::drill {
class RandomSource;
}

namespace notara::progress {

class HistoryRecorder;

// Keeps a run's judged notes in the learner's history as they happen, draws
// the weak-note choice's targets from that history, and says after a run
// how it went.
//
// A run whose chapter is changed on the way is kept as one stored run for
// each chapter: the notes drawn after the change begin a new one, so every
// answer is filed under the chapter its note came from and the chart, the
// filters and the after-run line need no second notion of a run.
class RunRecorder final : public QObject, public drill::RunObserver {
    Q_OBJECT
public:
    RunRecorder(const QString& historyPath, const drill::PracticeRun& run, QObject* parent = nullptr);
    ~RunRecorder() override;

    HistoryRecorder& history() const { return *m_history; }
    QString historyPath() const { return m_path; }

    // The next target: from the weights of the learner's weak notes for the
    // weak-note choice, else the chapter's own draw.
    drill::NotePicture pickTarget(drill::Chapter chapter, drill::RandomSource& random);
    // The weak-note weights from the whole history, single notes and lines.
    NoteWeights weakNoteWeights();

    void runStarted() override;
    void noteShown(int note, const drill::NotePicture& picture) override;
    void keyAnswered(int note, AnswerInput input) override;
    void turnClosed(int note, const drill::NotePicture& picture, int answered) override;
    void runStopped(bool completed) override;

signals:
    // The line for beside the counts after a run, or why nothing is kept.
    void summaryChanged(const QString& text);

private:
    HistoryQueries& queries();
    void startStretch(drill::Chapter chapter);
    void finishStretch(bool completed);

    QString m_path;
    const drill::PracticeRun& m_run;
    std::unique_ptr<HistoryRecorder> m_history;
    std::unique_ptr<HistoryQueries> m_queries;
    QElapsedTimer m_sinceShown;
    int m_answerMs = -1;
    std::optional<AnswerInput> m_answerInput;
    // The answers of the stored run under way, in the chapter m_chapter.
    std::vector<AnswerRecord> m_runAnswers;
    std::vector<RunPoint> m_earlierRuns;
    bool m_running = false;
    bool m_stretchOpen = false;
    drill::Chapter m_chapter = drill::Chapter::AllNotes;
};

} // namespace notara::progress
