#pragma once

#include "progress/HistoryQueries.h"

#include <QChartView>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace notara::progress {

// Each run's score (left axis, percent) and median answer time (right axis,
// seconds) over the days.
class ProgressChart : public QChartView {
    Q_OBJECT

public:
    explicit ProgressChart(QWidget* parent = nullptr);

    void setRuns(const std::vector<RunPoint>& runs);
    int pointCount() const;

private:
    QLineSeries* m_score;
    QLineSeries* m_time;
    QCategoryAxis* m_days;
    QValueAxis* m_percent;
    QValueAxis* m_seconds;
};

} // namespace notara::progress
