/*
 * Runs a session of reading lines. start() makes the first line, play() judges each key against
 * the note at the cursor, and the last right note finishes the line and brings up the next, until
 * stop() or the end of the test. Chapter and read-ahead are copied as a line is made, so later
 * settings leave the shown line alone. The observer hears each event before the change callback
 * runs.
 */
#include "drill/LineRun.h"

#include "drill/RandomSource.h"

#include <algorithm>
#include <utility>

namespace notara::drill {

LineRun::LineRun(RandomSource& random, Clock clock)
    : m_random(random)
    , m_clock(std::move(clock))
{
}

void LineRun::setLength(int notes)
{
    m_length = lineLengthOrDefault(notes);
}

void LineRun::setKey(std::optional<KeySignature> key)
{
    m_fixedKey = key;
}

void LineRun::setReadAhead(int notes)
{
    m_readAhead = std::clamp(notes, 0, ReadAheadMost);
}

NoteMark LineRun::mark(int index) const
{
    // Any index may be asked for; one outside the line counts as unplayed.
    if (index < 0 || index >= static_cast<int>(m_marks.size()))
        return NoteMark::Unplayed;
    return m_marks[index];
}

bool LineRun::isHidden(int index) const
{
    // Before the first key the learner reads the whole line; from then on
    // the next notes must already be in mind.
    if (!m_running || m_lineReadAhead == 0 || !(m_cursor > 0 || m_playedOnLine))
        return false;
    // A wrong key shows the note it missed, marked, so it can be put right.
    if (index == m_cursor && index < static_cast<int>(m_marks.size()) && m_marks[index] == NoteMark::Wrong)
        return false;
    // With read-ahead 2 and the cursor at 3, notes 3 and 4 are hidden; the line's end cuts the
    // range short.
    return index >= m_cursor && index < m_cursor + m_lineReadAhead
        && index < static_cast<int>(m_line.notes.size());
}

qint64 LineRun::testMsLeft() const
{
    if (!m_running || m_mode != LineMode::MinuteTest)
        return 0;
    // The clamp gives 0 when the timer is late.
    return std::clamp(TestMs - (now() - m_testStartedAt), qint64(0), TestMs);
}

void LineRun::start(LineMode mode)
{
    // Must come before the resets below: stop() reports whether a line was finished, and the
    // observer hears the old session end before the new one starts.
    if (m_running)
        stop();
    m_running = true;
    m_mode = mode;
    // The test result carries the chapter it started with, even if the setting changes during the
    // minute.
    m_sessionChapter = m_chapter;
    m_finishedALine = false;
    m_lastResult.reset();
    m_testResult.reset();
    m_rightCount = 0;
    m_wrongCount = 0;
    if (mode == LineMode::MinuteTest)
        m_testStartedAt = now();
    if (m_observer)
        m_observer->sessionStarted(mode, m_chapter);
    nextLine();
    changed();
}

void LineRun::stop()
{
    if (!m_running)
        return;
    m_running = false;
    // A test stopped by hand is never complete, whatever lines it finished.
    if (m_observer)
        m_observer->sessionStopped(m_mode == LineMode::Lines && m_finishedALine);
    changed();
}

void LineRun::play(int note, AnswerInput input)
{
    if (!m_running || m_cursor >= static_cast<int>(m_line.notes.size()))
        return;
    const qint64 at = now();
    // The timer may come late; a key after the minute belongs to no test.
    if (m_mode == LineMode::MinuteTest && at - m_testStartedAt >= TestMs) {
        // The late key is neither judged nor counted.
        onTestTimeout();
        return;
    }

    LinePlay played;
    played.mode = m_mode;
    played.chapter = m_lineChapter;
    played.key = m_line.key;
    played.position = m_cursor;
    played.target = m_line.notes[m_cursor].note;
    played.played = note;
    played.right = note == played.target;
    // Measured from any previous key, wrong ones included: a line shown at 0, a wrong key at 900
    // and the right one at 1500 give 900, then 600.
    played.msFromPrevious = at - m_lastPlayAt;
    played.input = input;
    m_lastPlayAt = at;
    m_playedOnLine = true;

    // This refers into m_marks, which nextLine() refills, so it must not be used after
    // finishLine() below.
    NoteMark& noteMark = m_marks[m_cursor];
    if (played.right) {
        // A note missed once can only become Corrected. It still adds to the right count, so a
        // miss and its repair count one wrong and one right.
        noteMark = noteMark == NoteMark::Wrong ? NoteMark::Corrected : NoteMark::Right;
        ++m_cursor;
        ++m_rightCount;
    } else {
        noteMark = NoteMark::Wrong;
        ++m_wrongCount;
    }
    if (m_observer)
        m_observer->notePlayed(played);
    if (m_cursor == static_cast<int>(m_line.notes.size()))
        finishLine(at);
    changed();
}

void LineRun::onTestTimeout()
{
    if (!m_running || m_mode != LineMode::MinuteTest)
        return;
    // Cleared first, so the timer firing after a late key has ended the test finds no session and
    // reports nothing twice.
    m_running = false;
    // Keys played on the unfinished last line count too.
    m_testResult = TestResult{m_sessionChapter, m_rightCount, m_wrongCount};
    if (m_observer) {
        m_observer->testFinished(*m_testResult);
        m_observer->sessionStopped(true);
    }
    changed();
}

void LineRun::nextLine()
{
    LineRequest request;
    request.chapter = m_chapter;
    request.length = m_length;
    request.key = m_fixedKey
        ? *m_fixedKey
        : KeySignature(m_random.random(KeySignature::KeyCount) - KeySignature::MostFifths);
    // The request only points at these weights, so they must live until generateLine() returns.
    std::optional<std::array<int, KeyCount>> weights;
    if (m_chapter == Chapter::WeakNotes && m_weights)
        weights = m_weights();
    if (weights)
        request.weights = &*weights;

    m_line = generateLine(request, m_random);
    m_lineChapter = m_chapter;
    m_lineReadAhead = m_readAhead;
    // One mark for each note, so the cursor indexes both lists.
    m_marks.assign(m_line.notes.size(), NoteMark::Unplayed);
    m_cursor = 0;
    m_playedOnLine = false;
    m_lineShownAt = now();
    // The first key's interval therefore runs from the line's showing.
    m_lastPlayAt = m_lineShownAt;
    if (m_observer)
        m_observer->lineShown(m_line);
}

void LineRun::finishLine(qint64 at)
{
    LineResult result;
    result.notes = static_cast<int>(m_line.notes.size());
    // Corrected notes are left out: eight notes with one repaired give 7.
    result.rightFirstTime = static_cast<int>(std::count(m_marks.begin(), m_marks.end(), NoteMark::Right));
    result.durationMs = at - m_lineShownAt;
    m_lastResult = result;
    m_finishedALine = true;
    if (m_observer)
        m_observer->lineFinished(result);
    // Comes last because it replaces the line and marks, which the observer may still read in
    // lineFinished().
    nextLine();
}

void LineRun::changed()
{
    if (m_onChange)
        m_onChange();
}

} // namespace notara::drill
