/*
 * Routes start, stop and answered keys to one of two runs, chosen by m_practice, and keeps the
 * panels in step with the line run. PracticeRun drives its own view, so for single notes the calls
 * are mostly just passed on; for lines this class sets the button skin, the counts and the two
 * test timers itself. onLinesChanged() compares the run's state with the one last shown, and so
 * notices a run that ended by itself.
 */
#include "drill/PracticeModes.h"

#include "core/Timers.h"
#include "drill/LinePanel.h"
#include "drill/PracticePanel.h"
#include "drill/PracticeRun.h"

#include <QTimer>

namespace notara::drill {

int practiceCode(Practice practice)
{
    // The enumerator order is the stored code, 0 to 2, so reordering Practice would change what
    // saved settings mean and break the match with practiceFromCode().
    return static_cast<int>(practice);
}

Practice practiceFromCode(int code)
{
    switch (code) {
    case 1:
        return Practice::ReadingLines;
    case 2:
        return Practice::MinuteTest;
    default:
        return Practice::SingleNotes;
    }
}

PracticeModes::PracticeModes(PracticeRun& notes, LineRun& lines, PracticePanel& panel, LinePanel& linePanel,
                             QObject* parent)
    : QObject(parent)
    , m_notes(notes)
    , m_lines(lines)
    , m_panel(panel)
    , m_linePanel(linePanel)
    , m_testTick(makePreciseTimer(this, "testTickTimer", 1000))
    , m_testEnd(makePreciseTimer(this, "testEndTimer", int(LineRun::TestMs)))
{
    m_testEnd->setSingleShot(true);
}

void PracticeModes::setPractice(Practice practice)
{
    if (practice == m_practice)
        return;
    // stop() picks the run by m_practice, so it must come before the change, or the old run would
    // go on.
    stop();
    m_practice = practice;
    m_panel.showPracticeSlots(!linesShown());
    m_linePanel.setVisible(linesShown());
    if (linesShown())
        m_linePanel.raise();
    m_linePanel.setPractice(practice == Practice::MinuteTest ? LineMode::MinuteTest : LineMode::Lines);
    emit practiceChanged(practice);
}

bool PracticeModes::isRunning() const
{
    return linesShown() ? m_lines.isRunning() : m_notes.isRunning();
}

void PracticeModes::toggle()
{
    if (!linesShown()) {
        // PracticeRun::toggle() also reseeds the random source and changes the skin, which its
        // start() does not do.
        m_notes.toggle();
        return;
    }
    if (m_lines.isRunning())
        stop();
    else
        start();
}

void PracticeModes::start()
{
    if (!linesShown()) {
        m_notes.start();
        return;
    }
    if (m_lines.isRunning())
        return;
    m_lines.start(m_practice == Practice::MinuteTest ? LineMode::MinuteTest : LineMode::Lines);
    if (m_practice == Practice::MinuteTest) {
        m_testTick->start();
        m_testEnd->start();
    }
    showLinesRunning(true);
}

void PracticeModes::stop()
{
    if (!linesShown()) {
        // PracticeRun::stop() resets and reports a stop even when idle, hence the test.
        if (m_notes.isRunning()) {
            m_panel.showStartSkin();
            m_notes.stop();
        }
        return;
    }
    m_testTick->stop();
    m_testEnd->stop();
    if (m_lines.isRunning())
        m_lines.stop();
    showLinesRunning(false);
}

void PracticeModes::judge(int note, AnswerInput input)
{
    if (linesShown())
        m_lines.play(note, input);
    else
        m_notes.judge(note, input);
}

void PracticeModes::onTestTick()
{
    if (!m_lines.isRunning())
        m_testTick->stop();
    m_linePanel.refresh();
}

void PracticeModes::onTestEnd()
{
    m_testTick->stop();
    // A key may already have ended the test, leaving nothing to time out.
    if (m_lines.isRunning() && m_lines.mode() == LineMode::MinuteTest)
        m_lines.onTestTimeout();
    onLinesChanged();
}

void PracticeModes::onLinesChanged()
{
    if (!linesShown())
        return;
    // A test also ends by the clock at the first key after its minute.
    if (m_linesShownRunning != m_lines.isRunning()) {
        if (!m_lines.isRunning()) {
            m_testTick->stop();
            m_testEnd->stop();
        }
        showLinesRunning(m_lines.isRunning());
        return;
    }
    m_panel.showRightCount(m_lines.rightCount());
    m_panel.showWrongCount(m_lines.wrongCount());
    m_linePanel.refresh();
}

void PracticeModes::showLinesRunning(bool running)
{
    if (running)
        m_panel.showStopSkin();
    else
        m_panel.showStartSkin();
    // Remembered so that the next onLinesChanged() takes the plain refresh path instead of
    // switching again.
    m_linesShownRunning = running;
    // A finished test leaves its counts up, as a finished run of notes does not.
    const bool keepCounts = running || m_lines.testResult().has_value();
    m_panel.showRightCount(keepCounts ? m_lines.rightCount() : 0);
    m_panel.showWrongCount(keepCounts ? m_lines.wrongCount() : 0);
    m_panel.setRunning(running);
    m_linePanel.refresh();
}

} // namespace notara::drill
