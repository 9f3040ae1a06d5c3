#pragma once

#include "progress/ChartViews.h"

namespace notara::progress {

// The charts drawn with Qt Charts: what the chart module makes, and what
// tests link directly.
class QtChartViews final : public ChartViews {
public:
    RunsChart* runsChart(QWidget* parent) override;
    ReadingRateChart* readingChart(QWidget* parent) override;
};

} // namespace notara::progress
