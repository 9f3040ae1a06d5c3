#pragma once

#include "core/AnswerInput.h"
#include "drill/LineRun.h"

#include <QObject>

class QTimer;

namespace notara::drill {

class LinePanel;
class PracticePanel;
class PracticeRun;

// Single notes, reading lines, or the one-minute test. The single-note run is
// the default and is left exactly as it is; the other two play lines. The
// start button, the Start and Stop items and every answered key come here
// and go to the run of the chosen practice.
enum class Practice { SingleNotes, ReadingLines, MinuteTest };

// The code a practice is stored by in the settings file; a code that names
// none reads as single notes.
int practiceCode(Practice practice);
Practice practiceFromCode(int code);

class PracticeModes final : public QObject {
    Q_OBJECT
public:
    PracticeModes(PracticeRun& notes, LineRun& lines, PracticePanel& panel, LinePanel& linePanel,
                  QObject* parent = nullptr);

    Practice practice() const { return m_practice; }
    // Stops whatever runs, then shows the chosen practice.
    void setPractice(Practice practice);
    bool isRunning() const;

    void toggle();
    void start();
    void stop();
    void judge(int note, AnswerInput input);

    // Once a second during a test, for the time left.
    QTimer* testTickTimer() const { return m_testTick; }
    void onTestTick();
    // When the test's minute is over.
    QTimer* testEndTimer() const { return m_testEnd; }
    void onTestEnd();
    // Whatever the line run shows has changed.
    void onLinesChanged();

signals:
    void practiceChanged(Practice practice);

private:
    bool linesShown() const { return m_practice != Practice::SingleNotes; }
    void showLinesRunning(bool running);

    PracticeRun& m_notes;
    LineRun& m_lines;
    PracticePanel& m_panel;
    LinePanel& m_linePanel;
    QTimer* m_testTick = nullptr;
    QTimer* m_testEnd = nullptr;
    bool m_linesShownRunning = false;
    Practice m_practice = Practice::SingleNotes;
};

} // namespace notara::drill
