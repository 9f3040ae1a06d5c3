/*
 * Creates each chart as a child of the given parent, which deletes it along with its other
 * children.
 */
#include "progress/QtChartViews.h"

#include "progress/ProgressChart.h"
#include "progress/ReadingChart.h"

namespace notara::progress {

RunsChart* QtChartViews::runsChart(QWidget* parent)
{
    return new ProgressChart(parent);
}

ReadingRateChart* QtChartViews::readingChart(QWidget* parent)
{
    return new ReadingChart(parent);
}

} // namespace notara::progress
