/*
 * Exercises the local socket through which an updater tells the running program that an update is
 * done, and the flow that turns this notice into a message box. A client connects, sends one line
 * and gets "1\n" back before the server closes the connection; only the line "update-done" calls
 * the handler. Server and test share one thread, so a client must wait by turning the event loop,
 * or the server would never get to answer. Further tests cover who owns the socket file, running
 * out of descriptors and other users. The last ones follow a request from the menu through the
 * notice to the box.
 */
#include "app/Dialogs.h"
#include "app/UpdateFlow.h"
#include "app/UpdateNotice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using notara::app::DialogIcon;
using notara::app::RecordingDialogs;
using notara::app::UpdateNoticeServer;

namespace {

// The server runs in this thread, so every wait below turns the event loop,
// and each is bounded.
constexpr int ReplyWaitMs = 5000;

// closedByServer is kept apart from the answer, because a refused line shows itself as a close
// with nothing sent.
struct Reply {
    bool connected = false;
    QByteArray answer;
    bool closedByServer = false;
};

// Plays a whole client visit. It never closes the connection itself, so the visit ends when the
// server does so or when the wait runs out.
Reply exchange(const QString& name, const QList<QByteArray>& parts)
{
    Reply reply;
    QLocalSocket socket;
    socket.connectToServer(name);
    // This blocking wait is harmless although the server runs in the same thread: the kernel
    // completes the connection before the server accepts it.
    reply.connected = socket.waitForConnected(ReplyWaitMs);
    if (!reply.connected)
        return reply;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { reply.answer += socket.readAll(); });
    // Each part is flushed and the loop turned before the next, so the server can meet a line in
    // pieces, as with "update-" followed by "done\n".
    for (const QByteArray& part : parts) {
        socket.write(part);
        socket.flush();
        QCoreApplication::processEvents();
    }
    reply.closedByServer
        = QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, ReplyWaitMs);
    // Takes what may have arrived together with the close and was not announced by readyRead.
    reply.answer += socket.readAll();
    return reply;
}

class UpdateNotice : public ::testing::Test {
protected:
    UpdateNoticeServer::Options options(UpdateNoticeServer::Access access = UpdateNoticeServer::Access::ThisUser) const
    {
        UpdateNoticeServer::Options o;
        // A name inside the temporary folder keeps the tests away from the socket of a program
        // that is really running.
        o.serverName = folder.filePath(QStringLiteral("notice"));
        o.access = access;
        // Short, so that the cases that end by idling are over long before ReplyWaitMs.
        o.idleTimeoutMs = 200;
        return o;
    }

    QTemporaryDir folder;
    int notices = 0;
    // Captures this, so servers using it must not outlive the fixture. Servers that share it share
    // the counter too, and tests with several cases set notices back to 0.
    std::function<void()> count = [this] { ++notices; };
};

} // namespace

TEST_F(UpdateNotice, EveryLineThatFitsIsAnsweredAndOnlyTheNoticeCalls)
{
    struct LineCase {
        const char* what;
        QList<QByteArray> parts;
        QByteArray answer;
        int notices;
    };
    // One byte over the limit, next to one exactly at it: the longest line plus its newline is
    // still answered, and one more character gets the connection dropped without an answer.
    const QByteArray tooLong(UpdateNoticeServer::MaxLineLength + 1, 'x');
    const QByteArray longest(UpdateNoticeServer::MaxLineLength, 'x');
    // An answer says that a line was read, not that it was known: "hello" and the empty line get
    // "1\n" too, but no notice is counted. A trailing CR is ignored, a trailing blank is not. Of
    // two lines sent at once, the first alone counts.
    const LineCase cases[] = {
        {"notice", {"update-done\n"}, "1\n", 1},
        {"notice with CR LF", {"update-done\r\n"}, "1\n", 1},
        {"notice in two parts", {"update-", "done\n"}, "1\n", 1},
        {"one line per connection", {"update-done\nupdate-done\n"}, "1\n", 1},
        {"unknown line", {"hello\n"}, "1\n", 0},
        {"empty line", {"\n"}, "1\n", 0},
        {"notice with trailing blank", {"update-done \n"}, "1\n", 0},
        {"longest line", {longest + "\n"}, "1\n", 0},
        {"line too long", {tooLong + "\n"}, "", 0},
        {"endless line", {tooLong + tooLong}, "", 0},
        {"no whole line: dropped when idle", {"update-done"}, "", 0},
        {"nothing at all: dropped when idle", {}, "", 0},
    };

    // One server takes all the cases in turn, so a client that was dropped must not keep the next
    // from being served.
    UpdateNoticeServer server(count, options());
    ASSERT_TRUE(server.listen());
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        notices = 0;
        const Reply reply = exchange(server.serverName(), c.parts);
        EXPECT_TRUE(reply.connected);
        EXPECT_TRUE(reply.closedByServer);
        EXPECT_EQ(reply.answer, c.answer);
        EXPECT_EQ(notices, c.notices);
    }
    // None of the dropped clients may have stopped the listener.
    EXPECT_TRUE(server.isListening());
}

TEST_F(UpdateNotice, TheClientHasItsAnswerWhileTheHandlerShowsABox)
{
    // The client is declared before the server because the server's handler reads from it.
    QLocalSocket client;
    QByteArray answer;
    bool handled = false;
    bool answeredMeanwhile = false;
    // The handler turns the event loop as a modal box would.
    UpdateNoticeServer server(
        [&] {
            handled = true;
            // This wait runs while the handler is still on the stack. If the server called the
            // handler before sending its answer, the wait would run out and answeredMeanwhile
            // would stay false.
            answeredMeanwhile = QTest::qWaitFor(
                [&] {
                    answer += client.readAll();
                    return answer == "1\n";
                },
                ReplyWaitMs);
        },
        options());
    ASSERT_TRUE(server.listen());
    client.connectToServer(server.serverName());
    ASSERT_TRUE(client.waitForConnected(ReplyWaitMs));
    client.write("update-done\n");
    client.flush();
    // The handler's own wait runs inside this one, so by the time this returns the handler has
    // finished and answeredMeanwhile is final.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, ReplyWaitMs));
    EXPECT_TRUE(answeredMeanwhile);
}

TEST_F(UpdateNotice, AStaleSocketIsReplacedButALiveListenerIsNot)
{
    // A socket file left behind by a copy that crashed.
    const QByteArray path = QFile::encodeName(options().serverName);
    // Binding creates the socket file and closing does not remove it. What is left is a file with
    // no listener behind it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The structure starts out zeroed and the last byte is not copied into, so the path ends with
    // a zero whatever its length.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    ASSERT_TRUE(QFile::exists(options().serverName));

    // The leftover file must not block a new start: listen() has to put a working socket in its
    // place.
    UpdateNoticeServer first(count, options());
    EXPECT_TRUE(first.listen());

    int secondNotices = 0;
    UpdateNoticeServer second([&] { ++secondNotices; }, options());
    // The same name again, but now a living server answers there. The second copy must give way
    // and leave the file alone.
    EXPECT_FALSE(second.listen());
    // The exchange proves more than the failed listen(): the first server can still be reached by
    // its name.
    EXPECT_EQ(exchange(first.serverName(), {"update-done\n"}).answer, "1\n");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(secondNotices, 0);
}

TEST_F(UpdateNotice, TheSocketFileIsThisUsersAloneAndGoesWithTheServer)
{
    {
        UpdateNoticeServer server(count, options());
        ASSERT_TRUE(server.listen());
        // Made under a private name first; nothing of that is left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList {QStringLiteral("notice")});
        // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(server.serverName()).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        // Read, write and execute for the owner and nothing for anyone else. Connecting to a
        // socket file needs write permission on it.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(info.st_uid, ::geteuid());
    }
    EXPECT_FALSE(QFileInfo::exists(options().serverName));
}

TEST_F(UpdateNotice, AClosingServerLeavesTheSocketOfACopyStartedMeanwhile)
{
    // Held by pointer so the test can choose the moment it closes, while the newer server is
    // already listening.
    auto closing = std::make_unique<UpdateNoticeServer>(count, options());
    ASSERT_TRUE(closing->listen());
    // A copy that started while this one closed found no listener, removed
    // the file and put its own in its place.
    ASSERT_TRUE(QFile::remove(options().serverName));
    int newerNotices = 0;
    UpdateNoticeServer newer([&] { ++newerNotices; }, options());
    ASSERT_TRUE(newer.listen());

    // The name is the same, but the file now belongs to the newer server. Removing it by name
    // alone would cut that server off.
    closing.reset();
    EXPECT_TRUE(QFileInfo::exists(newer.serverName()));
    EXPECT_EQ(exchange(newer.serverName(), {"update-done\n"}).answer, "1\n");
    // The answer is sent before the handler is called, so the count may lag behind it and is
    // waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return newerNotices == 1; }, ReplyWaitMs));
    // The notice must not have reached the handler of the server that closed.
    EXPECT_EQ(notices, 0);
}

namespace {

// Counts the socket notifiers' activations, all of them.
class Activations final : public QObject {
public:
    // A filter on the application object sees the events on their way to their receivers, so the
    // server's notifiers need not be known here.
    Activations() { QCoreApplication::instance()->installEventFilter(this); }
    ~Activations() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    // Returning false lets each event go on, so counting changes nothing for the server.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::SockAct;
        return false;
    }
};

} // namespace

TEST_F(UpdateNotice, RunningOutOfDescriptorsNeitherSpinsNorLosesTheClient)
{
#ifdef NOTARA_UBSAN
    GTEST_SKIP() << "UndefinedBehaviorSanitizer checks dynamic types by probing memory through a pipe, "
                    "which cannot be made while this test holds every descriptor";
#endif
    UpdateNoticeServer server(count, options());
    ASSERT_TRUE(server.listen());
    // Connected and its line sent before the descriptors run out: the kernel
    // keeps it queued until the server accepts.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A plain descriptor, not a QLocalSocket: the test needs one it can copy with dup, and its own
    // reads must not add notifier events to the count.
    ASSERT_GE(client, 0);
    const auto closeClient = qScopeGuard([client] { ::close(client); });
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(server.serverName()).constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const char line[] = "update-done\n";
    // sizeof counts the closing zero of the string, which is not part of the line, hence the minus
    // one.
    ASSERT_EQ(::write(client, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));

    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    int activationsWhileOut = 0;
    bool ranOut = false;
    Activations activations;
    {
        // A low limit, so a few hundred copies of one descriptor use it up.
        rlimit low = limit;
        // The smaller of the two, so the limit is lowered but never raised.
        low.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 512);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        std::vector<int> used;
        // Runs at the end of the block, closing the copies and putting the old limit back before
        // the waiting client is checked. The vector is declared first, so it is still there when
        // the guard runs.
        const auto giveBack = qScopeGuard([&] {
            for (int fd : used)
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        // Copies the client's descriptor until dup fails. After that the server has no descriptor
        // left to accept with.
        for (int fd; (fd = ::dup(client)) >= 0;)
            used.push_back(fd);
        // Read straight after the failing dup, before another call can change errno. EMFILE means
        // this process has reached its own limit, as the test needs.
        ranOut = errno == EMFILE;
        // Each turn of the loop would handle the listener again if it spun.
        activations.count = 0;
        // The queued client keeps the listening socket readable all the while. A server that left
        // its notifier on would be activated on nearly each of the 100 turns.
        for (int turn = 0; turn < 100; ++turn)
            QCoreApplication::processEvents();
        activationsWhileOut = activations.count;
    }
    // Checked outside the block, so the descriptors are free again by the time a failure is
    // reported.
    ASSERT_TRUE(ranOut);
    // A first failed accept and one more try are allowed; anything near the number of turns means
    // spinning.
    EXPECT_LE(activationsWhileOut, 2);

    // Once descriptors are free again the waiting client is answered.
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            char buffer[8];
            pollfd ready {client, POLLIN, 0};
            // A poll with no waiting time keeps read from blocking, which would stop the event
            // loop the server needs in order to answer.
            if (::poll(&ready, 1, 0) == 1) {
                const ssize_t got = ::read(client, buffer, sizeof buffer);
                if (got > 0)
                    answer.append(buffer, got);
            }
            return answer == "1\n";
        },
        ReplyWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return notices == 1; }, ReplyWaitMs));
}

TEST_F(UpdateNotice, OtherUsersAreKeptOut)
{
    // Without root the child could not change its user.
    if (::geteuid() != 0)
        GTEST_SKIP() << "connecting as another user needs root";
    constexpr uid_t Nobody = 65534;
    // The folder must let the other user reach the socket file itself.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);

    // These are the child's exit codes, its one way to report back. A drop after connecting and a
    // refusal at connect are told apart because different checks cause them.
    enum ChildResult { Dropped = 0, Answered = 1, Refused = 2, Failed = 3 };
    struct AccessCase {
        const char* what;
        UpdateNoticeServer::Access access;
        int expected;
    };
    // The second case opens the file to everyone on purpose, so that the connection succeeds and
    // the check of the peer's user is what has to stop it.
    const AccessCase cases[] = {
        {"socket file for this user only", UpdateNoticeServer::Access::ThisUser, Refused},
        {"socket file open to all: the peer check drops", UpdateNoticeServer::Access::Everyone, Dropped},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.what);
        notices = 0;
        UpdateNoticeServer server(count, options(c.access));
        ASSERT_TRUE(server.listen());
        // Worked out before the fork, since the child must not call Qt.
        const QByteArray path = QFile::encodeName(server.serverName());

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child gives up its group before its user, because without root it could no longer
        // change the group. It leaves through _exit so that no destructors or exit handlers of the
        // copied process run.
        if (child == 0) {
            // Only system calls here: the child shares Qt's state with us.
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                ::_exit(Failed);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            // EACCES means the file's permissions refused the connection. Another error, such as a
            // missing socket, is a failure of the test and must not pass for a refusal.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ::_exit(errno == EACCES ? Refused : Failed);
            const char line[] = "update-done\n";
            // The server may have closed already, so a broken or reset connection is not an error
            // here; the read below sorts it out.
            if (::write(fd, line, sizeof line - 1) < 0 && errno != EPIPE && errno != ECONNRESET)
                ::_exit(Failed);
            pollfd wait {fd, POLLIN, 0};
            if (::poll(&wait, 1, ReplyWaitMs) <= 0)
                ::_exit(Failed);
            char answer[8];
            // Reading 0 bytes means the server closed without answering. A reset means the same
            // when the server closed with the line still unread.
            const ssize_t got = ::read(fd, answer, sizeof answer);
            ::_exit(got > 0 ? Answered : (got == 0 || errno == ECONNRESET) ? Dropped : Failed);
        }
        int status = 0;
        // waitpid does not block, so the loop keeps turning and the server can deal with the
        // child. The time is doubled because the child may itself wait for ReplyWaitMs.
        const bool ended = QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 2 * ReplyWaitMs);
        // A child that hangs is killed and reaped before the assertion, so it does not outlive a
        // failed test.
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ASSERT_TRUE(ended);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.expected);
        EXPECT_EQ(notices, 0);
    }
}

TEST(UpdateNoticeName, NamesTheProgramAndTheUser)
{
    const QString name = notara::app::updateNoticeServerName();
    EXPECT_TRUE(name.startsWith(QStringLiteral("/tmp/notara-update-"))) << name.toStdString();
    EXPECT_TRUE(name.contains(QStringLiteral("{85FB1A76-1B49-42A3-BB20-F9858EF67C53}")));
    // The user id at the end gives each user a name of their own, so two users running the program
    // do not meet at one socket.
    EXPECT_TRUE(name.endsWith(QStringLiteral("-%1").arg(::geteuid())));
}

TEST_F(UpdateNotice, TheToolDeliversTheNoticeToTheWindow)
{
#ifndef NOTARA_UPDATE_NOTICE_TOOL
    GTEST_SKIP() << "the update-notice tool's path is not configured";
#else
    RecordingDialogs dialogs;
    notara::app::UpdateFlow flow(dialogs);
    // A notice opens a box only while a request stands, so one is made first; the check it would
    // start does nothing here.
    flow.request([] {});
    UpdateNoticeServer server([&] { flow.answerDone(); }, options());
    ASSERT_TRUE(server.listen());

    struct ToolCase {
        QString serverName;
        int exitCode;
        QByteArray output;
    };
    // The tool prints the server's answer and exits with 0. With nobody listening it prints no
    // answer, writes an error and exits with 1.
    const ToolCase cases[] = {
        {server.serverName(), 0, "1\n"},
        {folder.filePath(QStringLiteral("nobody-listens")), 1, ""},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.serverName.toStdString());
        QProcess tool;
        tool.start(QStringLiteral(NOTARA_UPDATE_NOTICE_TOOL), {c.serverName});
        // The process is watched by turning the event loop. A blocking wait would keep the server
        // from answering the tool.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 2 * ReplyWaitMs));
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), c.exitCode);
        EXPECT_EQ(tool.readAllStandardOutput(), c.output);
        EXPECT_EQ(tool.readAllStandardError().isEmpty(), c.exitCode == 0);
    }
    // One box for the two runs: the second never reached the server.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("更新完成，已经是最新版本了！"));
    EXPECT_FALSE(flow.isRequested());
#endif
}

namespace {

// Notes whether the request still stood while each box was open.
class ProbeDialogs final : public notara::app::Dialogs {
public:
    void show(QWidget*, const QString&, const QString& text, DialogIcon) override
    {
        shown.append(text);
        // A box shown before flow is set counts as no request instead of following a null pointer.
        requestedWhileShown.push_back(flow && flow->isRequested());
    }
    // Set after construction, because the flow needs the dialogs first and the two refer to each
    // other.
    const notara::app::UpdateFlow* flow = nullptr;
    QStringList shown;
    std::vector<bool> requestedWhileShown;
};

} // namespace

// Plays short scripts of menu requests and notices against a fresh flow each time.
TEST(UpdateFlow, RequestsRunningChecksAndNotices)
{
    const QString done = QStringLiteral("更新完成，已经是最新版本了！");
    const QString running = QStringLiteral("更新正在进行中...");
    struct FlowCase {
        const char* steps; // R: the menu item "check for updates", N: the updater's notice
        bool updateRunning;
        QStringList shown;
        int checksStarted;
        bool requestedAfter;
    };
    // RNN shows one box because the first notice clears the request and the second finds none. RRN
    // starts two checks but still shows one box, as the requests do not add up. With an update
    // running, R starts no check and shows the running text, yet the request stands, so a later N
    // still brings the done box.
    const FlowCase cases[] = {
        {"N", false, {}, 0, false},
        {"RN", false, {done}, 1, false},
        {"RNN", false, {done}, 1, false},
        {"RRN", false, {done}, 2, false},
        {"RNRN", false, {done, done}, 2, false},
        {"R", true, {running}, 0, true},
        {"RN", true, {running, done}, 0, false},
    };

    for (const FlowCase& c : cases) {
        SCOPED_TRACE(std::string(c.steps) + (c.updateRunning ? " while running" : ""));
        RecordingDialogs dialogs;
        notara::app::UpdateFlow flow(dialogs);
        // Set before the steps and compared again at the end: neither a request nor a notice
        // changes it.
        flow.setRunning(c.updateRunning);
        int checks = 0;
        for (const char* step = c.steps; *step; ++step) {
            // Any letter but R is a notice. It is answered with 1 whether or not a box was due.
            if (*step == 'R')
                flow.request([&] { ++checks; });
            else
                EXPECT_EQ(flow.answerDone(), 1);
        }
        QStringList shown;
        for (const RecordingDialogs::Shown& s : dialogs.shown) {
            shown.append(s.text);
            EXPECT_EQ(s.icon, DialogIcon::None);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(checks, c.checksStarted);
        EXPECT_EQ(flow.isRequested(), c.requestedAfter);
        EXPECT_EQ(flow.isRunning(), c.updateRunning);
    }

    // The request is cleared only once the learner has closed the box.
    ProbeDialogs probe;
    notara::app::UpdateFlow flow(probe);
    // Connected before the request, so the probe can ask the flow while the box is open.
    probe.flow = &flow;
    flow.request([] {});
    EXPECT_EQ(flow.answerDone(), 1);
    EXPECT_EQ(probe.shown, QStringList {done});
    // True while the box was shown and false after answerDone returned, so the clearing comes
    // after show().
    EXPECT_EQ(probe.requestedWhileShown, std::vector<bool> {true});
    EXPECT_FALSE(flow.isRequested());
}
