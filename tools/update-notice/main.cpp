// Tells a running Notara of this user that an update has finished, as the
// updater does, and prints the answer. Exit status 0 when it answered "1".
//   update-notice [server-name]
#include "app/UpdateNoticeName.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char* argv[])
{
    using namespace notara::app;

    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // A name on the command line reaches a listener started for a test.
    const QString name = arguments.size() > 1 ? arguments.at(1) : updateNoticeServerName();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QDeadlineTimer deadline(5000);
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
        const bool nobody = socket.error() == QLocalSocket::ServerNotFoundError
            || socket.error() == QLocalSocket::ConnectionRefusedError;
        err << "update-notice: " << (nobody ? QStringLiteral("Notara is not running for this user") : socket.errorString())
            << " (" << name << ")" << Qt::endl;
        return 1;
    }
    socket.write(QByteArray(UpdateDoneLine) + '\n');
    socket.flush();

    while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())); // at most 5000
    const QByteArray answer = socket.readLine().trimmed();
    if (answer.isEmpty()) {
        err << "update-notice: no answer from " << name << Qt::endl;
        return 1;
    }
    out << answer << Qt::endl;
    return answer == UpdateNoticeAnswer ? 0 : 1;
}
