#include "app/InstanceGuard.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace notara::app {

InstanceGuard::InstanceGuard(QString directory)
    : m_directory(std::move(directory))
{
}

InstanceGuard::~InstanceGuard() { release(); }

QString InstanceGuard::lockFilePath() const
{
    return QDir(m_directory).filePath(QStringLiteral("Notara-%1.lock").arg(QLatin1String(Guid)));
}

InstanceGuard::Result InstanceGuard::acquire()
{
    release();
    const QByteArray path = QFile::encodeName(lockFilePath());
    // No symlinks: a planted link must not make us create or lock another file.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM || errno == ELOOP)
            return Result::AccessDenied;
        // A directory we cannot use at all must not keep the learner from practising.
        return Result::Acquired;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(fd);
        return Result::AccessDenied;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::AccessDenied;
    }
    m_fd = fd;
    return Result::Acquired;
}

void InstanceGuard::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace notara::app
