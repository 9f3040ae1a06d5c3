#pragma once

#include <QByteArray>

namespace notara::app {

// Lets one copy of Notara run at a time on the machine, under whatever
// account: the running copy holds a Unix socket bound to a name in the
// abstract namespace, made from the program's GUID. The kernel frees the name
// when the process ends, however it ends, and nothing lies on disk that an
// ended copy could leave behind or another user could plant.
class InstanceGuard {
public:
    enum class Result {
        Acquired,
        AlreadyRunning, // another copy holds the name
    };

    static constexpr char Guid[] = "{85FB1A76-1B49-42A3-BB20-F9858EF67C53}";
    // The name every copy of the program binds.
    static QByteArray programName();

    // Tests pass a name of their own, so they never meet a running copy.
    explicit InstanceGuard(QByteArray name = programName());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    Result acquire();
    void release();
    QByteArray name() const { return m_name; }

private:
    QByteArray m_name;
    int m_fd = -1;
};

} // namespace notara::app
