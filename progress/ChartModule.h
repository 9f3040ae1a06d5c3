#pragma once

#include "progress/ChartViews.h"

#include <QStringList>

#include <memory>

namespace notara::progress {

// The charts from libnotara-charts.so, loaded on the first chart asked for.
// Without the module the progress window shows its other parts, and one line
// on the log says why.
class ChartModule final : public ChartViews {
public:
    // The module is loaded from the first of these folders that holds it;
    // from where the system keeps its libraries when none does.
    explicit ChartModule(QStringList folders);
    ~ChartModule() override;

    RunsChart* runsChart(QWidget* parent) override;
    ReadingRateChart* readingChart(QWidget* parent) override;

private:
    ChartViews* views();

    QStringList m_folders;
    std::unique_ptr<ChartViews> m_views;
    bool m_tried = false;
};

} // namespace notara::progress

// The module's one entry point.
extern "C" notara::progress::ChartViews* notara_create_chart_views();
inline constexpr const char* ChartModuleFile = "libnotara-charts.so";
