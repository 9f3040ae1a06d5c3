#pragma once

#include <QLoggingCategory>

namespace notara {

Q_DECLARE_LOGGING_CATEGORY(startupLog)

// Where start-up is when it reaches a phase, for profiling it without a
// profiler: QT_LOGGING_RULES="notara.startup.debug=true" prints each phase
// with the milliseconds since the process began and since main().
void startupMark(const char* phase);

} // namespace notara
