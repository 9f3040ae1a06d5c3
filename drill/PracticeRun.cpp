#include "drill/PracticeRun.h"

#include "drill/DrillState.h"
#include "drill/NotePicker.h"
#include "drill/Pitch.h"
#include "drill/RandomSource.h"

#include <exception>
#include <limits>
#include <utility>

namespace notara::drill {

PracticeRun::PracticeRun(DrillState& state, RandomSource& random, DrillTimers& timers, PracticeView& view)
    : m_state(state)
    , m_random(random)
    , m_timers(timers)
    , m_view(view)
{
}

void PracticeRun::actStartExecute()
{
    m_view.SetRunningState(true);
    m_timers.disableAnswerTime();
    m_timers.enableAdvance();
    m_state.Practising = true;
}

void PracticeRun::actStopExecute()
{
    m_state.Practising = false;
    m_timers.disableAdvance();
    m_timers.disableAnswerTime();
    // The advance that would have released the revealed key and hidden the
    // mark will not come now.
    std::exception_ptr failure;
    m_view.hideMark();
    if (const int revealed = std::exchange(m_revealedNote, 0)) {
        try {
            m_view.releaseKey(revealed);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    ResetDrill();
    m_view.SetRunningState(false);
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::pngBtnStartClick()
{
    m_random.seedFromClock();
    if (m_state.Practising) {
        m_view.showStartSkin();
        actStopExecute();
    } else {
        m_view.showStopSkin();
        actStartExecute();
    }
}

void PracticeRun::ResetDrill()
{
    m_view.showStartSkin();
    m_state.TargetNote = 0;
    m_state.AnsweredNote = 0;
    m_state.TurnCount = 0;
    m_state.RightCount = 0;
    m_state.WrongCount = 0;
    m_state.HeldNotes.fill(0);
    m_state.HeldSlot = 0;
    m_view.showIdlePictures();
}

void PracticeRun::actCreateKeyExecute()
{
    const Target target = pickTarget(m_state.Chapter, m_random);
    m_state.TargetNote = target.note;
    m_state.TargetPicture = target.picture;
}

void PracticeRun::actKeyDownExecute(int note)
{
    if (!m_state.Practising) {
        if (IsKeyboardNote(note))
            m_view.ShowNotePictures(note, true);
        return;
    }
    m_state.AnsweredNote = note;
    const bool right = m_state.AnsweredNote == m_state.TargetNote;
    if (right) {
        ++m_state.RightCount;
        // The learner's own press and release of that key take over from
        // the reveal, as the advance then releases nothing.
        m_revealedNote = 0;
    }
    m_view.showMark(right);
    m_timers.disableAdvance();
    m_timers.disableAnswerTime();
    m_timers.enableAdvance();
}

void PracticeRun::tmrShowYinFuTimer()
{
    // A press that fails must not stall the run on this note: the timers are
    // switched all the same and the failure is reported afterwards.
    std::exception_ptr failure;
    if (IsKeyboardNote(m_state.TargetNote) && m_state.TargetNote != m_state.AnsweredNote) {
        try {
            m_revealedNote = m_state.TargetNote;
            m_view.pressKey(m_state.TargetNote);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_timers.enableAdvance();
    m_timers.disableAnswerTime();
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::tmrShowAnswerTimer()
{
    std::exception_ptr failure;
    m_view.hideMark();
    m_revealedNote = 0;
    if (IsKeyboardNote(m_state.TargetNote) && m_state.TargetNote != m_state.AnsweredNote) {
        try {
            m_view.releaseKey(m_state.TargetNote);
        } catch (...) {
            failure = std::current_exception();
        }
        ++m_state.WrongCount;
    }
    m_timers.disableAdvance();
    if (m_state.Practising) {
        m_view.showWrongCount(m_state.WrongCount);
        actCreateKeyExecute();
        m_state.AnsweredNote = 0;
        try {
            m_view.ShowNotePictures(m_state.TargetPicture, false);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        m_view.showRightCount(m_state.RightCount);
        m_timers.setAnswerTime(answerTimeFor(m_state.SpeedSeconds));
        m_timers.enableAnswerTime();
        ++m_state.TurnCount;
        if (m_state.TurnCount > TurnsPerRun)
            actStopExecute();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::actSetSpeedExecute(int seconds)
{
    m_state.SpeedSeconds = seconds;
}

int PracticeRun::answerTimeFor(int speedSeconds)
{
    if (speedSeconds <= 0)
        return 4000;
    // The timer's interval is an int of milliseconds.
    constexpr int Longest = std::numeric_limits<int>::max() / 1000;
    return (speedSeconds > Longest ? Longest : speedSeconds) * 1000;
}

} // namespace notara::drill
