#pragma once

#include "app/UpdateNoticeName.h"

#include <QLocalServer>
#include <QObject>
#include <functional>

class QLocalSocket;

namespace notara::app {

// The updater's "update done" notice, as a line over a local socket that only
// this user may reach. Every line that fits is answered "1"; the handler runs
// for each "update-done" line.
class UpdateNoticeServer final : public QObject {
public:
    struct Options {
        QString serverName = updateNoticeServerName();
        // Tests widen the socket file's access to reach the peer check.
        QLocalServer::SocketOptions access = QLocalServer::UserAccessOption;
        // A client that has not sent a whole line by then is dropped.
        int idleTimeoutMs = 3000;
    };
    static constexpr int MaxLineLength = 256;

    explicit UpdateNoticeServer(std::function<void()> onUpdateDone, QObject* parent = nullptr);
    UpdateNoticeServer(std::function<void()> onUpdateDone, Options options, QObject* parent = nullptr);

    // Starts listening; false when the socket is taken by a live listener or
    // cannot be made. The program works on without notices then.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    QString serverName() const { return m_options.serverName; }

private:
    void acceptClients();
    void readLine(QLocalSocket* socket);

    std::function<void()> m_onUpdateDone;
    Options m_options;
    QLocalServer m_server;
};

} // namespace notara::app
