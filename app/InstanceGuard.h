#pragma once

#include <QString>

namespace notara::app {

// Lets one copy of Notara run at a time on the machine: an exclusive flock on
// a lock file named after the program's GUID, in a directory every user
// shares. The kernel drops the lock when the process ends, however it ends.
class InstanceGuard {
public:
    enum class Result {
        Acquired,
        AlreadyRunning, // another copy holds the lock
        AccessDenied,   // the lock file belongs to someone else or cannot be opened
    };

    static constexpr char Guid[] = "{85FB1A76-1B49-42A3-BB20-F9858EF67C53}";

    explicit InstanceGuard(QString directory = QStringLiteral("/tmp"));
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    Result acquire();
    void release();
    QString lockFilePath() const;

private:
    QString m_directory;
    int m_fd = -1;
};

} // namespace notara::app
