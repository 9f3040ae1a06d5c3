#pragma once

#include <QDate>

class QCategoryAxis;
class QLocale;

namespace notara::progress {

// Marks a time axis in milliseconds since the epoch with whole days, from
// the midnight before `first` to the one after `last`: a tick on each day,
// or on every few days, so that no more than about seven are labelled.
void setDayTicks(QCategoryAxis& axis, QDate first, QDate last, const QLocale& locale);

} // namespace notara::progress
