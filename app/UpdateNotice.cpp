#include "app/UpdateNotice.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace notara::app {

namespace {

// The socket file's permissions already keep other users out; the kernel's
// record of who connected backs that up should the file be reachable anyway.
bool peerIsThisUser(int descriptor)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer
        && peer.uid == ::geteuid();
}

bool addressOf(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

bool someoneListens(const sockaddr_un& address)
{
    const int probe = newSocket();
    if (probe < 0)
        return false;
    // A full backlog still means a live listener.
    const bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        || errno == EAGAIN;
    ::close(probe);
    return live;
}

} // namespace

struct UpdateNoticeServer::Client {
    int fd = -1;
    QByteArray received;
    // Children of the server, deleted later: a client may be dropped from
    // inside their own signals.
    QSocketNotifier* notifier = nullptr;
    QTimer* idle = nullptr;
};

UpdateNoticeServer::UpdateNoticeServer(std::function<void()> onUpdateDone, QObject* parent)
    : UpdateNoticeServer(std::move(onUpdateDone), Options {}, parent)
{
}

UpdateNoticeServer::UpdateNoticeServer(std::function<void()> onUpdateDone, Options options, QObject* parent)
    : QObject(parent)
    , m_onUpdateDone(std::move(onUpdateDone))
    , m_options(std::move(options))
{
}

UpdateNoticeServer::~UpdateNoticeServer()
{
    while (!m_clients.empty())
        drop(m_clients.back().get());
    if (m_listener >= 0) {
        m_listenerNotifier.reset();
        ::close(m_listener);
        // Nobody answers there any more; the next copy finds no file.
        const QByteArray path = QFile::encodeName(m_options.serverName);
        struct stat file {};
        if (::lstat(path.constData(), &file) == 0 && file.st_dev == m_socketDevice && file.st_ino == m_socketInode)
            ::unlink(path.constData());
    }
}

bool UpdateNoticeServer::listen()
{
    if (isListening())
        return true;
    const QByteArray path = QFile::encodeName(m_options.serverName);
    sockaddr_un address {};
    if (!addressOf(path, address))
        return false;
    // A file left by a copy that crashed is removed; a live listener's is not,
    // so a second copy cannot take the first one's notices.
    if (someoneListens(address))
        return false;
    ::unlink(path.constData());

    // Bound under a private folder, given its mode, then moved into place:
    // the socket is never reachable with more access than asked for.
    QByteArray folder = QFile::encodeName(QFileInfo(m_options.serverName).absolutePath()) + "/.notara-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        return false;
    const QByteArray privatePath = folder + "/s";
    sockaddr_un privateAddress {};
    const int fd = newSocket();
    const mode_t mode = m_options.access == Access::ThisUser ? S_IRWXU : (S_IRWXU | S_IRWXG | S_IRWXO);
    struct stat bound {};
    const bool ok = fd >= 0 && addressOf(privatePath, privateAddress)
        && ::bind(fd, reinterpret_cast<const sockaddr*>(&privateAddress), sizeof privateAddress) == 0
        && ::listen(fd, SOMAXCONN) == 0 && ::chmod(privatePath.constData(), mode) == 0
        && ::lstat(privatePath.constData(), &bound) == 0 && ::rename(privatePath.constData(), path.constData()) == 0;
    ::unlink(privatePath.constData());
    ::rmdir(folder.constData());
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_listener = fd;
    m_socketDevice = bound.st_dev;
    m_socketInode = bound.st_ino;
    m_listenerNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_listenerNotifier.get(), &QSocketNotifier::activated, this, [this] { acceptClients(); });
    return true;
}

void UpdateNoticeServer::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE)
                pauseAccepting();
            return;
        }
        if (!peerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(client->notifier, &QSocketNotifier::activated, this, [this, fd] {
            if (Client* c = clientOn(fd))
                readFrom(c);
        });
        // A silent client must not hold its connection open for ever.
        client->idle = new QTimer(this);
        client->idle->setSingleShot(true);
        connect(client->idle, &QTimer::timeout, this, [this, fd] {
            if (Client* c = clientOn(fd))
                drop(c);
        });
        client->idle->start(m_options.idleTimeoutMs);
        m_clients.push_back(std::move(client));
        readFrom(m_clients.back().get());
    }
}

void UpdateNoticeServer::pauseAccepting()
{
    m_listenerNotifier->setEnabled(false);
    QTimer::singleShot(AcceptPauseMs, this, [this] {
        m_listenerNotifier->setEnabled(true);
        acceptClients();
    });
}

UpdateNoticeServer::Client* UpdateNoticeServer::clientOn(int fd) const
{
    const auto it = std::find_if(m_clients.begin(), m_clients.end(), [fd](const auto& c) { return c->fd == fd; });
    return it == m_clients.end() ? nullptr : it->get();
}

void UpdateNoticeServer::readFrom(Client* client)
{
    // Room for the longest line, a carriage return and the line feed.
    constexpr qsizetype Room = MaxLineLength + 2;
    char chunk[Room];
    while (client->received.size() < Room && !client->received.contains('\n')) {
        const ssize_t got = ::recv(client->fd, chunk, static_cast<std::size_t>(Room - client->received.size()), 0);
        if (got > 0) {
            client->received.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Gone, or failed, before a whole line.
        drop(client);
        return;
    }
    const qsizetype end = client->received.indexOf('\n');
    QByteArray line = client->received.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (end < 0 || line.size() > MaxLineLength) {
        drop(client);
        return;
    }

    // One line per connection. Answered before the handler runs: the handler
    // may show a modal box, and the updater must not wait for the learner to
    // close it.
    const QByteArray answer = QByteArray(UpdateNoticeAnswer) + '\n';
    [[maybe_unused]] const ssize_t sent = ::send(client->fd, answer.constData(), static_cast<std::size_t>(answer.size()), MSG_NOSIGNAL);
    drop(client);
    // Queued, so the box's nested event loop never runs inside this socket's
    // signal.
    if (line == UpdateDoneLine)
        QMetaObject::invokeMethod(this, [this] { if (m_onUpdateDone) m_onUpdateDone(); }, Qt::QueuedConnection);
}

void UpdateNoticeServer::drop(Client* client)
{
    client->notifier->setEnabled(false);
    client->notifier->disconnect();
    client->notifier->deleteLater();
    client->idle->stop();
    client->idle->disconnect();
    client->idle->deleteLater();
    ::close(client->fd);
    std::erase_if(m_clients, [client](const auto& c) { return c.get() == client; });
}

} // namespace notara::app
