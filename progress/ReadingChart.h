#pragma once

#include "progress/ChartViews.h"

#include <QChartView>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace notara::progress {

// Reading in notes per minute over the days: each one-minute test's score,
// and each day's reading lines, the right notes per minute of playing.
class ReadingChart : public QChartView, public ReadingRateChart {
    Q_OBJECT

public:
    explicit ReadingChart(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    void setHistory(const std::vector<TestPoint>& tests, const std::vector<LineDay>& days) override;
    int testPointCount() const;
    int dayPointCount() const;

private:
    QLineSeries* m_tests;
    QLineSeries* m_lines;
    QCategoryAxis* m_days;
    QValueAxis* m_rate;
};

} // namespace notara::progress
