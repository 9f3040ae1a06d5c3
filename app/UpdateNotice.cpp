#include "app/UpdateNotice.h"

#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace notara::app {

namespace {

// The socket file's permissions already keep other users out; the kernel's
// record of who connected backs that up should the file be reachable anyway.
bool peerIsThisUser(qintptr descriptor)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && length == sizeof peer && peer.uid == ::geteuid();
}

bool someoneListens(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool live = probe.waitForConnected(500);
    probe.abort();
    return live;
}

} // namespace

UpdateNoticeServer::UpdateNoticeServer(std::function<void()> onUpdateDone, QObject* parent)
    : UpdateNoticeServer(std::move(onUpdateDone), Options {}, parent)
{
}

UpdateNoticeServer::UpdateNoticeServer(std::function<void()> onUpdateDone, Options options, QObject* parent)
    : QObject(parent)
    , m_onUpdateDone(std::move(onUpdateDone))
    , m_options(std::move(options))
{
    m_server.setSocketOptions(m_options.access);
    connect(&m_server, &QLocalServer::newConnection, this, [this] { acceptClients(); });
}

bool UpdateNoticeServer::listen()
{
    if (m_server.isListening())
        return true;
    // A file left by a copy that crashed is removed; a live listener's is not,
    // so a second copy cannot take the first one's notices.
    if (someoneListens(m_options.serverName))
        return false;
    QLocalServer::removeServer(m_options.serverName);
    return m_server.listen(m_options.serverName);
}

void UpdateNoticeServer::acceptClients()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLine(socket); });
        // A silent client must not hold its connection open for ever.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        idle->start(m_options.idleTimeoutMs);
        if (socket->bytesAvailable() > 0)
            readLine(socket);
    }
}

void UpdateNoticeServer::readLine(QLocalSocket* socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    // Room for the longest line, a carriage return and the line feed.
    const QByteArray head = socket->peek(MaxLineLength + 2);
    const qsizetype end = head.indexOf('\n');
    if (end < 0) {
        if (head.size() == MaxLineLength + 2)
            socket->abort();
        return;
    }
    QByteArray line = head.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLineLength) {
        socket->abort();
        return;
    }

    // One line per connection.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // Answered before the handler runs: the handler may show a modal box, and
    // the updater must not wait for the learner to close it.
    socket->write(QByteArray(UpdateNoticeAnswer) + '\n');
    socket->flush();
    socket->disconnectFromServer();
    // Queued, so the box's nested event loop never runs inside this socket's
    // signal, where it could delete the socket under our feet.
    if (line == UpdateDoneLine)
        QMetaObject::invokeMethod(this, [this] { if (m_onUpdateDone) m_onUpdateDone(); }, Qt::QueuedConnection);
}

} // namespace notara::app
