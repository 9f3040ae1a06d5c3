#pragma once

#include <QTimer>

namespace notara {

// A timer whose ticks keep their period under load.
inline QTimer* makePreciseTimer(QObject* parent, const char* objectName, int interval)
{
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(objectName));
    timer->setInterval(interval);
    timer->setTimerType(Qt::PreciseTimer);
    return timer;
}

// Enabling a timer that runs leaves its period alone.
inline void enableTimer(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

} // namespace notara
