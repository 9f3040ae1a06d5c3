#pragma once

// Reading lines: the learner plays a line's notes in order; a right note
// moves the cursor on, a wrong one marks the note and the cursor waits. The
// one-minute test is sixty seconds of lines with a score.

#include "core/AnswerInput.h"
#include "drill/ReadingLine.h"

#include <QtGlobal>

#include <functional>
#include <optional>

namespace notara::drill {

class RandomSource;

enum class LineMode { Lines, MinuteTest };

// What became of a note of the line.
enum class NoteMark {
    Unplayed,
    Right,      // played right at the first try
    Wrong,      // a wrong key was played at it; the cursor waits on it
    Corrected,  // played right after a wrong key
};

// A key played at the cursor.
struct LinePlay {
    LineMode mode = LineMode::Lines;
    Chapter chapter = Chapter::AllNotes;
    KeySignature key;
    int position = 0;           // index in the line
    int target = 60;
    int played = 60;
    bool right = false;
    qint64 msFromPrevious = 0;  // since the previous key played, or the line showed
    AnswerInput input = AnswerInput::Mouse;
};

struct LineResult {
    int notes = 0;
    int rightFirstTime = 0;
    qint64 durationMs = 0;      // from the line showing to its last note
    double notesPerMinute() const
    {
        return durationMs > 0 ? notes * 60000.0 / static_cast<double>(durationMs) : 0.0;
    }
    double accuracy() const { return notes > 0 ? double(rightFirstTime) / notes : 0.0; }
};

struct TestResult {
    Chapter chapter = Chapter::AllNotes;
    int rightNotes = 0;         // right keys played in the sixty seconds
    int wrongNotes = 0;
    // Right notes per minute: the test lasts a minute, so the count itself.
    int score() const { return rightNotes; }
    double accuracy() const
    {
        const int played = rightNotes + wrongNotes;
        return played > 0 ? double(rightNotes) / played : 0.0;
    }
};

// Told what a session of lines does; none of these may throw.
class LineObserver {
public:
    virtual ~LineObserver() = default;
    virtual void sessionStarted(LineMode mode, Chapter chapter) = 0;
    virtual void lineShown(const ReadingLine& line) = 0;
    virtual void notePlayed(const LinePlay& play) = 0;
    virtual void lineFinished(const LineResult& result) = 0;
    virtual void testFinished(const TestResult& result) = 0;
    // completed: a test that ran its minute; a session of lines ends only
    // when stopped, and is complete when it finished a line.
    virtual void sessionStopped(bool completed) = 0;
};

class LineRun {
public:
    static constexpr qint64 TestMs = 60000;
    static constexpr int ReadAheadMost = 3;

    using Clock = std::function<qint64()>;   // milliseconds, steady
    using WeightSource = std::function<std::optional<std::array<int, KeyCount>>()>;

    LineRun(RandomSource& random, Clock clock);

    // Settings; a change applies from the next line.
    void setChapter(Chapter chapter) { m_chapter = chapter; }
    void setLength(int notes);                       // 4, 8 or 12; others are taken as 8
    void setKey(std::optional<KeySignature> key);    // none: a new key each line
    void setReadAhead(int notes);                    // 0 (off) to 3, clamped
    // Where the weak-note chapter's weights come from, read at each line.
    void setWeightSource(WeightSource source) { m_weights = std::move(source); }
    void setObserver(LineObserver* observer) { m_observer = observer; }
    // Called whenever anything shown changes.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    Chapter chapter() const { return m_chapter; }
    int length() const { return m_length; }
    std::optional<KeySignature> fixedKey() const { return m_fixedKey; }
    int readAhead() const { return m_readAhead; }

    bool isRunning() const { return m_running; }
    LineMode mode() const { return m_mode; }
    const ReadingLine& line() const { return m_line; }
    NoteMark mark(int index) const;
    int cursor() const { return m_cursor; }
    // Read ahead hides the notes from the cursor on once the line's first
    // note is played; played notes show again, and so does a note a wrong
    // key was played at, in its mark.
    bool isHidden(int index) const;
    // Right and wrong keys played in this session, or in the last one after
    // it stopped, until the next starts.
    int rightCount() const { return m_rightCount; }
    int wrongCount() const { return m_wrongCount; }
    // The last line finished in this session, none before the first.
    std::optional<LineResult> lastResult() const { return m_lastResult; }
    // During a test: milliseconds left; after it, its result until the next start.
    qint64 testMsLeft() const;
    std::optional<TestResult> testResult() const { return m_testResult; }

    // Starting while running stops the session first.
    void start(LineMode mode);
    void stop();
    // A key played, from any input. Outside a session it does nothing; in a
    // test whose minute the clock says is over it ends the test instead.
    void play(int note, AnswerInput input);
    // The test's minute is over; the caller's timer calls this at TestMs.
    void onTestTimeout();

private:
    qint64 now() const { return m_clock ? m_clock() : 0; }
    void nextLine();
    void finishLine(qint64 at);
    void changed();

    RandomSource& m_random;
    Clock m_clock;
    WeightSource m_weights;
    LineObserver* m_observer = nullptr;
    std::function<void()> m_onChange;

    Chapter m_chapter = Chapter::AllNotes;
    int m_length = DefaultLineLength;
    std::optional<KeySignature> m_fixedKey = KeySignature();
    int m_readAhead = 0;

    bool m_running = false;
    LineMode m_mode = LineMode::Lines;
    Chapter m_sessionChapter = Chapter::AllNotes;
    // The settings the shown line was made with.
    Chapter m_lineChapter = Chapter::AllNotes;
    int m_lineReadAhead = 0;
    ReadingLine m_line;
    std::vector<NoteMark> m_marks;
    int m_cursor = 0;
    bool m_playedOnLine = false;
    int m_rightCount = 0;
    int m_wrongCount = 0;
    qint64 m_lineShownAt = 0;
    qint64 m_lastPlayAt = 0;
    qint64 m_testStartedAt = 0;
    bool m_finishedALine = false;
    std::optional<LineResult> m_lastResult;
    std::optional<TestResult> m_testResult;
};

} // namespace notara::drill
