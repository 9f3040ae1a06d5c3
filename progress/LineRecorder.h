#pragma once

#include "drill/LineRun.h"
#include "progress/HistoryTypes.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace notara::progress {

class HistoryQueries;
class HistoryRecorder;

// Keeps sessions of reading lines and one-minute tests in the learner's
// history, through the same writer thread as the single notes, and says
// after each line and each test how it went.
//
// A session, from its start to its stop, is one stored run of its mode and
// of the chapter it started in, begun when its first line shows, so a session
// stopped before that keeps nothing. The run carries the first line's key;
// each key played carries the key of its own line, which may change from
// line to line. Lines whose chapter was changed on the way begin a stored run
// of the new chapter at their first key, as single notes do, so every answer
// is filed under the chapter its line came from; a test keeps the chapter it
// started in, which its score is compared within.
class LineRecorder final : public QObject, public drill::LineObserver {
    Q_OBJECT
public:
    explicit LineRecorder(HistoryRecorder& history, QObject* parent = nullptr);
    ~LineRecorder() override;

    void sessionStarted(drill::LineMode mode, drill::Chapter chapter) noexcept override;
    void lineShown(const drill::ReadingLine& line) noexcept override;
    void notePlayed(const drill::LinePlay& play) noexcept override;
    void lineFinished(const drill::LineResult& result) noexcept override;
    void testFinished(const drill::TestResult& result) noexcept override;
    void sessionStopped(bool completed) noexcept override;

signals:
    // What to show after each line and each test, or why nothing is kept.
    void summaryChanged(const QString& text);

private:
    void startStoredRun(KeySignature key);
    void finishStoredRun(bool completed);
    std::optional<int> earlierBest(drill::Chapter chapter);

    HistoryRecorder& m_history;
    std::unique_ptr<HistoryQueries> m_queries;
    bool m_running = false;
    bool m_runOpen = false;
    bool m_lineFinishedInRun = false;
    drill::LineMode m_mode = drill::LineMode::Lines;
    drill::Chapter m_chapter = drill::Chapter::AllNotes;
};

} // namespace notara::progress
