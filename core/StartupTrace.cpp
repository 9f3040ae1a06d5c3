#include "core/StartupTrace.h"

#include <QElapsedTimer>
#include <QFile>

#include <ctime>
#include <sys/auxv.h>

Q_LOGGING_CATEGORY(notara::startupLog, "notara.startup", QtInfoMsg)

namespace notara {

namespace {

// The process's age when first asked, from its start time in clock ticks
// since boot: the dynamic loader's share, to a tick (10 ms at most).
double processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces, in brackets.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // starttime is field 22 of the line, 20 after the state.
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();
    const auto ticksPerSecond = double(getauxval(AT_CLKTCK));
    if (ticksPerSecond <= 0)
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / ticksPerSecond;
}

} // namespace

void startupMark(const char* phase)
{
    if (!startupLog().isDebugEnabled())
        return;
    static QElapsedTimer sinceMain;
    static double ageAtFirstMark = 0;
    if (!sinceMain.isValid()) {
        sinceMain.start();
        ageAtFirstMark = processAgeMs();
    }
    const double ms = double(sinceMain.nsecsElapsed()) / 1e6;
    qCDebug(startupLog, "%7.1f ms since exec, %7.1f since main: %s", ageAtFirstMark + ms, ms, phase);
}

} // namespace notara
