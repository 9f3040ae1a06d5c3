#include "app/InstanceGuard.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace notara::app {

QByteArray InstanceGuard::programName() { return QByteArrayLiteral("Notara-") + Guid; }

InstanceGuard::InstanceGuard(QByteArray name)
    : m_name(std::move(name))
{
}

InstanceGuard::~InstanceGuard() { release(); }

InstanceGuard::Result InstanceGuard::acquire()
{
    release();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace; the length
    // passed to bind ends it, so no padding becomes part of the name.
    if (m_name.isEmpty() || m_name.size() + 1 > static_cast<qsizetype>(sizeof address.sun_path))
        return Result::Acquired;
    std::memcpy(address.sun_path + 1, m_name.constData(), static_cast<std::size_t>(m_name.size()));
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + m_name.size());

    // Close-on-exec: a browser started from the program must not hold the
    // name after the program has ended.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Result::Acquired; // a guard that cannot be made must not keep the learner from practising
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EADDRINUSE ? Result::AlreadyRunning : Result::Acquired;
    }
    m_fd = fd;
    return Result::Acquired;
}

void InstanceGuard::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace notara::app
