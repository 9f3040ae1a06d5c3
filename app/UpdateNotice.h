#pragma once

#include "app/UpdateNoticeName.h"

#include <QObject>
#include <functional>
#include <memory>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace notara::app {

// The updater's "update done" notice, as a line over a local socket that only
// this user may reach. Every line that fits is answered "1"; the handler runs
// for each "update-done" line.
//
// Plain POSIX sockets under Qt's event loop: Qt Network would bring nine
// shared libraries to every start for this one socket. Clients (the
// update-notice tool) may still use QLocalSocket.
class UpdateNoticeServer final : public QObject {
public:
    enum class Access {
        ThisUser,
        // Tests widen the socket file's access to reach the peer check.
        Everyone,
    };
    struct Options {
        QString serverName = updateNoticeServerName();
        Access access = Access::ThisUser;
        // A client that has not sent a whole line by then is dropped.
        int idleTimeoutMs = 3000;
    };
    static constexpr int MaxLineLength = 256;
    static constexpr int AcceptPauseMs = 100;

    explicit UpdateNoticeServer(std::function<void()> onUpdateDone, QObject* parent = nullptr);
    UpdateNoticeServer(std::function<void()> onUpdateDone, Options options, QObject* parent = nullptr);
    ~UpdateNoticeServer() override;

    // Starts listening; false when the socket is taken by a live listener or
    // cannot be made. The program works on without notices then.
    bool listen();
    bool isListening() const { return m_listener >= 0; }
    QString serverName() const { return m_options.serverName; }

private:
    struct Client;

    void acceptClients();
    // Out of descriptors: the client waits in the queue, so the listener
    // stays readable and its notifier would fire again at once, for ever.
    // Accepting resumes after a pause instead.
    void pauseAccepting();
    // Looked up by descriptor, so a signal that comes late finds nothing.
    Client* clientOn(int fd) const;
    void readFrom(Client* client);
    void drop(Client* client);

    std::function<void()> m_onUpdateDone;
    Options m_options;
    int m_listener = -1;
    // The socket file this server made: at close it is removed only if it is
    // still this one, not one a copy started meanwhile put in its place.
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    std::unique_ptr<QSocketNotifier> m_listenerNotifier;
    std::vector<std::unique_ptr<Client>> m_clients;
};

} // namespace notara::app
