#pragma once

#include "drill/PracticeRun.h"

#include <QObject>

class QTimer;

namespace notara::drill {

// The two timers that pace a run: the time per note, and the short pause
// after an answer or a reveal before the next note.
class PracticeTimers final : public QObject, public DrillTimers {
    Q_OBJECT
public:
    explicit PracticeTimers(QObject* parent = nullptr);

    QTimer* answerTimer() const { return m_answer; }
    QTimer* advanceTimer() const { return m_advance; }

    void enableAdvance() override;
    void disableAdvance() override;
    void setAnswerTime(int milliseconds) override;
    void enableAnswerTime() override;
    void disableAnswerTime() override;

private:
    QTimer* m_answer = nullptr;
    QTimer* m_advance = nullptr;
};

} // namespace notara::drill
