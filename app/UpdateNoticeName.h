#pragma once

// Shared by the program's listener and the update-notice tool, so both find
// the same socket. Header-only: the tool links nothing of the program.

#include "app/InstanceGuard.h"

#include <QString>
#include <unistd.h>

namespace notara::app {

// The line the updater sends when it has finished.
inline constexpr char UpdateDoneLine[] = "update-done";
// The answer to every line that fits.
inline constexpr char UpdateNoticeAnswer[] = "1";

// One socket per user, in /tmp like the instance lock so that every process
// of the user finds it whatever its TMPDIR says.
inline QString updateNoticeServerName()
{
    return QStringLiteral("/tmp/notara-update-%1-%2")
        .arg(QLatin1String(InstanceGuard::Guid))
        .arg(static_cast<qulonglong>(::geteuid()));
}

} // namespace notara::app
