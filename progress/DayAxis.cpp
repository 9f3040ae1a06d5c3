#include "progress/DayAxis.h"

#include <QCategoryAxis>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace notara::progress {

// Each tick sits on its own day's local midnight rather than at an even share
// of the span: a day that changes daylight saving time lasts 23 or 25 hours,
// and evenly spaced ticks would drift off midnight across it, showing one
// date twice and leaving out the next.
void setDayTicks(QCategoryAxis& axis, QDate first, QDate last, const QLocale& locale)
{
    const qint64 days = std::max<qint64>(1, first.daysTo(last) + 1);
    const qint64 step = (days + 6) / 7;
    const qint64 ticks = (days + step - 1) / step;
    std::vector<QDate> tickDays;
    for (qint64 i = 0; i <= ticks; ++i)
        tickDays.push_back(first.addDays(i * step));
    // The axis keeps one tick per distinct label, so over years the month
    // and day alone could drop a tick; then every label carries its year.
    QStringList labels;
    for (const QDate& day : tickDays)
        labels.append(locale.toString(day, QStringLiteral("M/d")));
    if (QStringList(labels).removeDuplicates() > 0) {
        labels.clear();
        for (const QDate& day : tickDays)
            labels.append(locale.toString(day, QStringLiteral("yyyy/M/d")));
    }
    for (const QString& label : axis.categoriesLabels())
        axis.remove(label);
    const qreal start = qreal(tickDays.front().startOfDay().toMSecsSinceEpoch());
    axis.setStartValue(start);
    // The first category is empty, ending where it starts, so that the first
    // day is labelled on the left edge like every other day on its midnight.
    for (std::size_t i = 0; i < tickDays.size(); ++i)
        axis.append(labels[qsizetype(i)], qreal(tickDays[i].startOfDay().toMSecsSinceEpoch()));
    axis.setRange(start, qreal(tickDays.back().startOfDay().toMSecsSinceEpoch()));
}

} // namespace notara::progress
