#pragma once

#include "progress/HistoryQueries.h"

#include <vector>

class QWidget;

namespace notara::progress {

// The progress window's charts as it sees them. They are drawn with Qt
// Charts, which brings its own libraries and OpenGL's; a module of their
// own loads those when the progress window first opens, not before the main
// window's first paint.
class RunsChart {
public:
    virtual ~RunsChart() = default;
    virtual QWidget* widget() = 0;
    virtual void setRuns(const std::vector<RunPoint>& runs) = 0;
};

class ReadingRateChart {
public:
    virtual ~ReadingRateChart() = default;
    virtual QWidget* widget() = 0;
    virtual void setHistory(const std::vector<TestPoint>& tests, const std::vector<LineDay>& days) = 0;
};

// Makes the charts, each a widget owned by PARENT; null when it cannot.
class ChartViews {
public:
    virtual ~ChartViews() = default;
    virtual RunsChart* runsChart(QWidget* parent) = 0;
    virtual ReadingRateChart* readingChart(QWidget* parent) = 0;
};

} // namespace notara::progress
