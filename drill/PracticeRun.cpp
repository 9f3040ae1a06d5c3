#include "drill/PracticeRun.h"

#include "drill/NotePicker.h"
#include "core/Pitch.h"
#include "drill/RandomSource.h"

#include <exception>
#include <limits>
#include <utility>

namespace notara::drill {

PracticeRun::PracticeRun(RandomSource& random, DrillTimers& timers, PracticeView& view)
    : m_random(random)
    , m_timers(timers)
    , m_view(view)
{
}

void PracticeRun::start()
{
    m_view.setRunning(true);
    if (m_observer)
        m_observer->runStarted();
    m_timers.disableAnswerTime();
    m_timers.enableAdvance();
    m_running = true;
}

void PracticeRun::stop()
{
    m_running = false;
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
    if (m_observer)
        m_observer->runStopped(m_turnCount > TurnsPerRun);
    reset();
    m_view.setRunning(false);
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::toggle()
{
    m_random.seedFromClock();
    if (m_running) {
        m_view.showStartSkin();
        stop();
    } else {
        m_view.showStopSkin();
        start();
    }
}

void PracticeRun::reset()
{
    m_view.showStartSkin();
    m_target = 0;
    m_answeredNote = 0;
    m_turnCount = 0;
    m_rightCount = 0;
    m_wrongCount = 0;
    if (m_onReset)
        m_onReset();
    m_view.showIdlePictures();
}

void PracticeRun::nextTarget()
{
    const NotePicture drawn = m_pickTarget ? m_pickTarget(m_chapter, m_random) : pickTarget(m_chapter, m_random);
    m_target = drawn.note;
    m_targetPicture = drawn;
}

void PracticeRun::judge(int note, AnswerInput input)
{
    if (!m_running) {
        // Outside a run a MIDI keyboard only plays; a click shows the name.
        if (input != AnswerInput::Midi && isKeyboardNote(note))
            m_view.showNoteName(note);
        return;
    }
    m_answeredNote = note;
    if (m_observer)
        m_observer->keyAnswered(note, input);
    const bool right = m_answeredNote == m_target;
    if (right) {
        ++m_rightCount;
        // The learner's own press and release of that key take over from
        // the reveal, as the advance then releases nothing.
        m_revealedNote = 0;
    }
    m_view.showMark(right);
    m_timers.disableAdvance();
    m_timers.disableAnswerTime();
    m_timers.enableAdvance();
}

void PracticeRun::onAnswerTimeout()
{
    // A press that fails must not stall the run on this note: the timers are
    // switched all the same and the failure is reported afterwards.
    std::exception_ptr failure;
    if (isKeyboardNote(m_target) && m_target != m_answeredNote) {
        try {
            m_revealedNote = m_target;
            m_view.pressKey(m_target);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_timers.enableAdvance();
    m_timers.disableAnswerTime();
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::onAdvance()
{
    std::exception_ptr failure;
    m_view.hideMark();
    m_revealedNote = 0;
    if (m_observer && m_running && isKeyboardNote(m_target))
        m_observer->turnClosed(m_target, m_targetPicture, m_answeredNote);
    if (isKeyboardNote(m_target) && m_target != m_answeredNote) {
        try {
            m_view.releaseKey(m_target);
        } catch (...) {
            failure = std::current_exception();
        }
        ++m_wrongCount;
    }
    m_timers.disableAdvance();
    if (m_running) {
        m_view.showWrongCount(m_wrongCount);
        nextTarget();
        m_answeredNote = 0;
        try {
            m_view.showNotePictures(m_targetPicture);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        m_view.showRightCount(m_rightCount);
        if (m_observer)
            m_observer->noteShown(m_target, m_targetPicture);
        m_timers.setAnswerTime(answerTimeFor(m_speedSeconds));
        m_timers.enableAnswerTime();
        ++m_turnCount;
        if (m_turnCount > TurnsPerRun)
            stop();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void PracticeRun::setSpeed(int seconds)
{
    m_speedSeconds = seconds;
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
