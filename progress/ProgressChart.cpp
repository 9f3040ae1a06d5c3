/*
 * Plots practice runs as two lines over one day axis, scores against a fixed percent axis and
 * times against a seconds axis that grows with the data. The constructor builds the series and
 * axes once, and setRuns() then swaps in the points and refits the ranges.
 */
#include "progress/ProgressChart.h"

#include "progress/DayAxis.h"

#include <QChart>
#include <QCategoryAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace notara::progress {

ProgressChart::ProgressChart(QWidget* parent)
    : QChartView(parent)
    , m_score(new QLineSeries)
    , m_time(new QLineSeries)
    , m_days(new QCategoryAxis)
    , m_percent(new QValueAxis)
    , m_seconds(new QValueAxis)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));

    m_score->setName(tr("得分（%）"));
    m_score->setPen(QPen(QColor(46, 120, 200), 2));
    m_score->setPointsVisible(true);
    m_time->setName(tr("答题用时中位（秒）"));
    m_time->setPen(QPen(QColor(230, 126, 34), 2));
    m_time->setPointsVisible(true);
    // Series and axes must belong to the chart before attachAxis() can join them, so both are
    // added first. The chart then owns them, and the view owns the chart.
    chart->addSeries(m_score);
    chart->addSeries(m_time);

    m_days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_percent->setRange(0, 100);
    m_percent->setTickCount(5);
    m_seconds->setTickCount(5);
    m_percent->setLabelFormat(QStringLiteral("%d"));
    m_percent->setTitleText(tr("得分"));
    m_seconds->setLabelFormat(QStringLiteral("%.0f"));
    m_seconds->setTitleText(tr("秒"));
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_percent, Qt::AlignLeft);
    chart->addAxis(m_seconds, Qt::AlignRight);
    m_score->attachAxis(m_days);
    m_score->attachAxis(m_percent);
    m_time->attachAxis(m_days);
    m_time->attachAxis(m_seconds);

    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(220);
}

void ProgressChart::setRuns(const std::vector<RunPoint>& runs)
{
    QList<QPointF> scores;
    QList<QPointF> times;
    double slowest = 0;
    for (const RunPoint& run : runs) {
        const double x = double(run.endedAt.toMSecsSinceEpoch());
        scores.append({x, run.scorePercent()});
        // A run without a median time keeps its score point but gets no time point, so the time
        // line joins its neighbours instead of dropping to zero.
        if (run.medianMs > 0) {
            times.append({x, run.medianMs / 1000.0});
            slowest = std::max(slowest, run.medianMs / 1000.0);
        }
    }
    m_score->replace(scores);
    m_time->replace(times);
    // Many runs are read as lines; a handful as points too.
    const bool few = runs.size() <= 60;
    m_score->setPointsVisible(few);
    m_time->setPointsVisible(few);

    // Whole days from midnight; the two value axes share their five grid
    // lines.
    const QDate first = runs.empty() ? QDate::currentDate().addDays(-7) : runs.front().endedAt.toLocalTime().date();
    // Taking the ends from front and back relies on the runs coming oldest first.
    const QDate last = runs.empty() ? QDate::currentDate() : runs.back().endedAt.toLocalTime().date();
    setDayTicks(*m_days, first, last, chart()->locale());
    // Multiples of 4 put the five ticks on whole seconds: 5.2 gives 4 * ceil(1.3) = 8, with ticks
    // at 0, 2, 4, 6 and 8. Without times the top stays at 4.
    m_seconds->setRange(0, std::max(4.0, 4.0 * std::ceil(slowest / 4.0)));
}

int ProgressChart::pointCount() const
{
    return int(m_score->count());
}

} // namespace notara::progress
