/*
 * Carries the run's pacing calls over to two Qt timers; stopping one that is idle does nothing.
 */
#include "drill/PracticeTimers.h"

#include "core/Timers.h"

#include <QTimer>

namespace notara::drill {

PracticeTimers::PracticeTimers(QObject* parent)
    : QObject(parent)
    , m_answer(makePreciseTimer(this, "answerTimer", 3000))
    , m_advance(makePreciseTimer(this, "advanceTimer", 200))
{
}

void PracticeTimers::enableAdvance() { enableTimer(m_advance); }
void PracticeTimers::disableAdvance() { m_advance->stop(); }
// On a running timer, setInterval() starts the wait afresh with the new period.
void PracticeTimers::setAnswerTime(int milliseconds) { m_answer->setInterval(milliseconds); }
void PracticeTimers::enableAnswerTime() { enableTimer(m_answer); }
void PracticeTimers::disableAnswerTime() { m_answer->stop(); }

} // namespace notara::drill
