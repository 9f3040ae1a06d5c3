#pragma once

#include "core/Pitch.h"
#include "progress/HistoryTypes.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class QIODevice;

namespace notara::progress {

enum class Period { Week, Month, All };

struct HistoryFilter {
    std::optional<drill::Chapter> chapter; // none for every chapter
    Period period = Period::All;
    QDateTime now = QDateTime::currentDateTime();

    QDateTime since() const;
};

struct RunPoint {
    qint64 run = 0;
    QDateTime endedAt;
    // None when the history holds a code that names no chapter.
    std::optional<drill::Chapter> chapter;
    int right = 0;
    int wrong = 0;
    int medianMs = 0;
    double scorePercent() const { return right + wrong > 0 ? 100.0 * right / (right + wrong) : 0.0; }
};

// A finished one-minute test.
struct TestPoint {
    qint64 run = 0;
    QDateTime endedAt;
    // None when the history holds a code that names no chapter.
    std::optional<drill::Chapter> chapter;
    // Right keys played in the minute, so right notes per minute.
    int score = 0;
    int wrong = 0;
    double accuracy() const { return score + wrong > 0 ? double(score) / (score + wrong) : 0.0; }
};

// A day's reading lines: its right notes and the time spent playing them,
// the sum of each key's time since the key before.
struct LineDay {
    QDate day;                  // local time
    int rightNotes = 0;
    qint64 playingMs = 0;
    double notesPerMinute() const { return playingMs > 0 ? rightNotes * 60000.0 / double(playingMs) : 0.0; }
};

// Read-only views of a history file for the progress window, the weak-note
// draw and the after-run line. Opens its own read-only connection, so it
// never blocks the recorder; a missing or unreadable file reads as empty.
class HistoryQueries {
public:
    // How many of each note's latest answers count as "recent".
    static constexpr int RecentAnswersPerNote = 20;

    explicit HistoryQueries(const QString& path);
    ~HistoryQueries();
    HistoryQueries(const HistoryQueries&) = delete;
    HistoryQueries& operator=(const HistoryQueries&) = delete;

    // False while the file did not exist or could not be read when this
    // object was made: every query then reads as empty.
    bool isOpen() const;

    // Index i holds note 36 + i, over its latest RecentAnswersPerNote answers
    // within the filter.
    NoteStatsTable noteStats(const HistoryFilter& filter) const;
    // The finished runs of single notes within the filter, oldest first.
    std::vector<RunPoint> runs(const HistoryFilter& filter) const;
    // The one-minute tests that ran their minute within the filter, oldest
    // first.
    std::vector<TestPoint> tests(const HistoryFilter& filter) const;
    // The highest score of the chapter's tests that ran their minute, over
    // all time; none before the first.
    std::optional<int> bestTestScore(drill::Chapter chapter) const;
    // Each day with reading lines (not tests) within the filter, oldest first.
    std::vector<LineDay> lineDays(const HistoryFilter& filter) const;
    // Every answer within the filter as CSV (RFC 4180, UTF-8, a header line).
    bool exportCsv(const HistoryFilter& filter, QIODevice& out) const;

private:
    // Whether the file's runs have a mode; see ReadingLinesVersion.
    bool hasRunModes() const;

    QString m_connection;
};

} // namespace notara::progress
