/*
 * Plots test scores and daily line-reading rates as two series sharing one day axis and one rate
 * axis. The constructor sets up the axes and shows an empty history; each setHistory() call then
 * replaces both series and refits both ranges to the two lists together.
 */
#include "progress/ReadingChart.h"

#include "progress/DayAxis.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace notara::progress {

ReadingChart::ReadingChart(QWidget* parent)
    : QChartView(parent)
    , m_tests(new QLineSeries)
    , m_lines(new QLineSeries)
    , m_days(new QCategoryAxis)
    , m_rate(new QValueAxis)
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // Room on the right for the last day's label, which no axis there makes.
    chart->setMargins(QMargins(4, 4, 20, 4));

    m_tests->setName(tr("一分钟测试"));
    m_tests->setPen(QPen(QColor(142, 68, 173), 2));
    m_tests->setPointsVisible(true);
    m_lines->setName(tr("读谱行"));
    m_lines->setPen(QPen(QColor(39, 174, 96), 2));
    m_lines->setPointsVisible(true);
    chart->addSeries(m_tests);
    chart->addSeries(m_lines);

    m_days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_rate->setTickCount(5);
    m_rate->setLabelFormat(QStringLiteral("%d"));
    m_rate->setTitleText(tr("每分钟音符数"));
    chart->addAxis(m_days, Qt::AlignBottom);
    chart->addAxis(m_rate, Qt::AlignLeft);
    for (QLineSeries* series : {m_tests, m_lines}) {
        series->attachAxis(m_days);
        series->attachAxis(m_rate);
    }

    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(220);
    // Gives the axes their ranges before any data arrives. Naming the class makes plain that this
    // version runs, as virtual calls in a constructor never reach a derived class.
    ReadingChart::setHistory({}, {});
}

void ReadingChart::setHistory(const std::vector<TestPoint>& tests, const std::vector<LineDay>& days)
{
    QList<QPointF> scores;
    QList<QPointF> rates;
    // The fastest figure of either series sets the top of the rate axis: 47 gives 20 * ceil(2.35)
    // = 60, with ticks at 0, 15, 30, 45 and 60. Up to 40 the top stays at 40.
    double fastest = 0;
    QDate first;
    QDate last;
    // Widens the span day by day, because either list may hold the earliest or latest day. The
    // dates start out invalid, so the first day seen sets both ends.
    auto spanDay = [&](QDate day) {
        first = first.isValid() ? std::min(first, day) : day;
        last = last.isValid() ? std::max(last, day) : day;
    };
    for (const TestPoint& test : tests) {
        scores.append({double(test.endedAt.toMSecsSinceEpoch()), double(test.score)});
        fastest = std::max(fastest, double(test.score));
        spanDay(test.endedAt.toLocalTime().date());
    }
    // A day's figure sits at its noon, in the middle of the day it sums.
    for (const LineDay& day : days) {
        rates.append({double(QDateTime(day.day, QTime(12, 0)).toMSecsSinceEpoch()), day.notesPerMinute()});
        fastest = std::max(fastest, day.notesPerMinute());
        spanDay(day.day);
    }
    m_tests->replace(scores);
    m_lines->replace(rates);
    // Only the tests lose their point marks when there are many; the daily line figures keep
    // theirs.
    m_tests->setPointsVisible(scores.size() <= 60);

    // Still invalid only when both lists are empty; the axis then shows the week up to today.
    if (!first.isValid()) {
        last = QDate::currentDate();
        first = last.addDays(-7);
    }
    setDayTicks(*m_days, first, last, chart()->locale());
    // Five grid lines on whole notes.
    m_rate->setRange(0, std::max(40.0, 20.0 * std::ceil(fastest / 20.0)));
}

int ReadingChart::testPointCount() const
{
    return int(m_tests->count());
}

int ReadingChart::dayPointCount() const
{
    return int(m_lines->count());
}

} // namespace notara::progress
