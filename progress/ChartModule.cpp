/*
 * Loads the progress charts from a separate module the first time one is asked for, and hands out
 * the chart widgets it creates. Callers must expect null, which is what they get when the module
 * cannot be loaded.
 */
#include "progress/ChartModule.h"

#include "core/ModuleLoader.h"

#include <QtDebug>

namespace notara::progress {

ChartModule::ChartModule(QStringList folders)
    : m_folders(std::move(folders))
{
}

// The views' code lives in the module, which stays mapped.
ChartModule::~ChartModule() = default;

RunsChart* ChartModule::runsChart(QWidget* parent)
{
    ChartViews* v = views();
    return v ? v->runsChart(parent) : nullptr;
}

ReadingRateChart* ChartModule::readingChart(QWidget* parent)
{
    ChartViews* v = views();
    return v ? v->readingChart(parent) : nullptr;
}

ChartViews* ChartModule::views()
{
    // Marked as tried before the load, so a failure is neither repeated nor warned about again;
    // later calls get the same views or null.
    if (std::exchange(m_tried, true))
        return m_views.get();
    QString error;
    using CreateViews = ChartViews* (*)();
    const auto create = reinterpret_cast<CreateViews>(
        loadModuleEntry(m_folders, QLatin1String(ChartModuleFile), "notara_create_chart_views", &error));
    if (create != nullptr)
        m_views.reset(create());
    if (!m_views)
        qWarning().noquote() << QStringLiteral("Notara: no progress charts: %1").arg(error);
    return m_views.get();
}

} // namespace notara::progress
