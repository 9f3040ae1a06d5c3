// The entry point of libnotara-charts.so.
#include "progress/ChartModule.h"
#include "progress/QtChartViews.h"

extern "C" __attribute__((visibility("default"))) notara::progress::ChartViews* notara_create_chart_views()
{
    return new notara::progress::QtChartViews();
}
