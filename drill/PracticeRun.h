#pragma once

#include "core/AnswerInput.h"
#include "drill/NotePicker.h"

#include <functional>

namespace notara::drill {

class RandomSource;

// The two one-shot timers that pace a turn. Enabling a timer that runs
// leaves it running with its current period.
class DrillTimers {
public:
    virtual ~DrillTimers() = default;
    virtual void enableAdvance() = 0;            // 200 ms after an answer or a reveal
    virtual void disableAdvance() = 0;
    virtual void setAnswerTime(int milliseconds) = 0; // the time per note
    virtual void enableAnswerTime() = 0;
    virtual void disableAnswerTime() = 0;
};

// What the run shows and presses. Key presses and picture loads may throw.
class PracticeView {
public:
    virtual ~PracticeView() = default;
    virtual void setRunning(bool running) = 0;
    virtual void showStartSkin() = 0;
    virtual void showStopSkin() = 0;
    virtual void showMark(bool right) = 0;
    virtual void hideMark() = 0;
    virtual void showRightCount(int count) = 0;
    virtual void showWrongCount(int count) = 0;
    virtual void showNotePictures(const NotePicture& picture) = 0;
    // Outside a run a key shows only the name of its note.
    virtual void showNoteName(int note) = 0;
    virtual void showIdlePictures() = 0;
    virtual void pressKey(int note) = 0;
    virtual void releaseKey(int note) = 0;
};

// Told what a run does, as it happens; none of these may throw.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStarted() = 0;
    virtual void noteShown(int note, const NotePicture& picture) = 0;
    // A key judged while the note shows, and how it was given.
    virtual void keyAnswered(int note, AnswerInput input) = 0;
    // The turn of this target ends; answered is the last key judged, 0 for none.
    virtual void turnClosed(int note, const NotePicture& picture, int answered) = 0;
    // Before the counts are cleared; completed when the last turn was played.
    virtual void runStopped(bool completed) = 0;
};

// A practice run: up to 100 turns, each showing a target note, judging the
// clicked keys and revealing the right key when the answer time runs out.
// The run's state is its own; others read it here and are told through the
// view and the observer.
class PracticeRun {
public:
    static constexpr int TurnsPerRun = 100;

    PracticeRun(RandomSource& random, DrillTimers& timers, PracticeView& view);

    bool isRunning() const { return m_running; }
    // The note shown and its picture; 0 before the first note of a run.
    int target() const { return m_target; }
    const NotePicture& targetPicture() const { return m_targetPicture; }
    // The last key judged on this note; 0 for none.
    int answeredNote() const { return m_answeredNote; }
    int rightCount() const { return m_rightCount; }
    int wrongCount() const { return m_wrongCount; }
    int turnCount() const { return m_turnCount; }
    int speedSeconds() const { return m_speedSeconds; }
    // The notes that can come; a change applies from the next note drawn.
    Chapter chapter() const { return m_chapter; }
    void setChapter(Chapter chapter) { m_chapter = chapter; }

    void setObserver(RunObserver* observer) { m_observer = observer; }
    // Draws the next target for a chapter; pickTarget() unless set.
    using TargetPicker = std::function<NotePicture(Chapter chapter, RandomSource& random)>;
    void setTargetPicker(TargetPicker picker) { m_pickTarget = std::move(picker); }
    // Runs at every reset, so the MIDI keyboard input forgets its held notes.
    void setOnReset(std::function<void()> hook) { m_onReset = std::move(hook); }

    void start();
    void stop();
    void toggle();
    void reset();
    void nextTarget();
    // The judge: every key click and every MIDI keyboard press comes here
    // with the key's note and how it was given. A MIDI keyboard answers only
    // during a run; outside one a click shows the note's name.
    void judge(int note, AnswerInput input);
    void onAnswerTimeout();
    void onAdvance();
    void setSpeed(int seconds);

    // Milliseconds a note waits for its answer. A time that is not positive
    // would never run out, so it is taken as the menu's default of 4 s.
    static int answerTimeFor(int speedSeconds);

private:
    RandomSource& m_random;
    DrillTimers& m_timers;
    PracticeView& m_view;
    RunObserver* m_observer = nullptr;
    TargetPicker m_pickTarget;
    std::function<void()> m_onReset;
    // The key a time-out drew pressed and no advance or answer has released
    // yet; a stop must not leave it pressed or sounding.
    int m_revealedNote = 0;

    bool m_running = false;
    int m_target = 0;
    NotePicture m_targetPicture;
    int m_answeredNote = 0;
    int m_rightCount = 0;
    int m_wrongCount = 0;
    int m_turnCount = 0;
    int m_speedSeconds = 4;
    Chapter m_chapter = Chapter::AllNotes;
};

} // namespace notara::drill
