#pragma once

#include "drill/LineRun.h"

#include <QWidget>

class QLabel;

namespace notara::drill {

class LineStaffView;

// What reading lines show in the upper part of the window, where the single
// note's pictures stand otherwise: the line on its staff, a caption with the
// key and the settings, the clock of a test, and how the last line or test
// went.
class LinePanel final : public QWidget {
    Q_OBJECT
public:
    explicit LinePanel(const LineRun& run, QWidget* parent = nullptr);

    // From the left edge to the score column, at the picture slots' height.
    void place(int windowWidth);
    void setPractice(LineMode mode);
    // Reads the run again and redraws.
    void refresh();

    LineStaffView* staffView() const { return m_staff; }
    QLabel* caption() const { return m_caption; }
    QLabel* clock() const { return m_clock; }
    QLabel* result() const { return m_result; }

    // "C大调", "升F大调", "降B大调" (English "C major", "F♯ major"...).
    static QString keyName(KeySignature key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString captionText() const;
    QString resultText() const;

    const LineRun& m_run;
    LineMode m_mode = LineMode::Lines;
    LineStaffView* m_staff = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_result = nullptr;
};

} // namespace notara::drill
