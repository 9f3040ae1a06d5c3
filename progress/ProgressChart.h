#pragma once

#include "progress/ChartViews.h"

#include <QChartView>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace notara::progress {

// Each run's score (left axis, percent) and median answer time (right axis,
// seconds) over the days.
class ProgressChart : public QChartView, public RunsChart {
    Q_OBJECT

public:
    explicit ProgressChart(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    void setRuns(const std::vector<RunPoint>& runs) override;
    int pointCount() const;

private:
    QLineSeries* m_score;
    QLineSeries* m_time;
    QCategoryAxis* m_days;
    QValueAxis* m_percent;
    QValueAxis* m_seconds;
};

} // namespace notara::progress
