#include "app/InstanceGuard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using notara::app::InstanceGuard;
using Result = InstanceGuard::Result;

namespace {

constexpr uid_t Nobody = 65534;
constexpr int ChildWaitMs = 5000;

// A name of the test's own: a copy of the program running on this machine
// never answers it.
QByteArray testName()
{
    return "notara-test-" + QByteArray::number(::getpid()) + '-'
        + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Waits a bounded time for a child; kills it if it has not ended by then.
std::optional<int> exitCodeOf(pid_t child)
{
    int status = 0;
    for (int waited = 0; waited < ChildWaitMs; waited += 10) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

// A running copy in a child process, under this account or another one: it
// takes the guard, reports what it got and waits to be killed.
class Holder {
public:
    Holder(const QByteArray& name, std::optional<uid_t> user)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls and the guard here: the child shares Qt's state.
            ::close(ready[0]);
            InstanceGuard guard(name);
            char answer = 'u';
            if (!user || (::setgid(*user) == 0 && ::setuid(*user) == 0))
                answer = guard.acquire() == Result::Acquired ? 'a' : 'r';
            (void)!::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        pollfd wait {ready[0], POLLIN, 0};
        if (m_pid > 0 && ::poll(&wait, 1, ChildWaitMs) == 1 && ::read(ready[0], &m_answer, 1) != 1)
            m_answer = 0;
        ::close(ready[0]);
    }
    ~Holder() { kill(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool acquired() const { return m_answer == 'a'; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    char m_answer = 0;
};

} // namespace

TEST(InstanceGuard, SecondCopyIsRefusedUntilTheFirstReleases)
{
    InstanceGuard first(testName());
    InstanceGuard second(testName());
    ASSERT_EQ(first.acquire(), Result::Acquired);
    EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
    first.release();
    EXPECT_EQ(second.acquire(), Result::Acquired);
}

TEST(InstanceGuard, TheProgramsNameIsMadeFromTheGuid)
{
    // The end-to-end tests look for this name among the machine's sockets.
    EXPECT_EQ(InstanceGuard::programName(), QByteArray("Notara-{85FB1A76-1B49-42A3-BB20-F9858EF67C53}"));
    EXPECT_EQ(InstanceGuard().name(), InstanceGuard::programName());
}

struct RunningCopy {
    const char* name;
    std::optional<uid_t> account; // none: this test's own
};

class ARunningCopy : public ::testing::TestWithParam<RunningCopy> { };

// Whatever account it runs under, a copy refuses the next one until it is
// killed with SIGKILL, which frees the name at once.
TEST_P(ARunningCopy, RefusesUntilItIsKilled)
{
    if (GetParam().account && ::geteuid() != 0)
        GTEST_SKIP() << "running a copy as another user needs root";
    Holder holder(testName(), GetParam().account);
    ASSERT_TRUE(holder.acquired());
    InstanceGuard mine(testName());
    EXPECT_EQ(mine.acquire(), Result::AlreadyRunning);
    holder.kill();
    EXPECT_EQ(mine.acquire(), Result::Acquired);
}

INSTANTIATE_TEST_SUITE_P(Accounts, ARunningCopy,
                         ::testing::Values(RunningCopy{"thisAccount", std::nullopt},
                                           RunningCopy{"anotherAccount", Nobody}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstanceGuard, NothingOnDiskRefusesTheProgramOrIsTouchedByIt)
{
    // Where earlier versions kept a lock file, which refused every other
    // account once its owner's copy had ended.
    const char OldLockFile[] = "/tmp/Notara-{85FB1A76-1B49-42A3-BB20-F9858EF67C53}.lock";
    const char Elsewhere[] = "/tmp/elsewhere";
    enum Planted { Nothing, AnotherAccountsFile, Symlink };
    enum ChildResult { Started = 0, Refused = 1, DiskChanged = 2, NoPrivateMachine = 3, PlantingFailed = 4 };
    struct DiskCase {
        const char* what;
        Planted planted;
        int entriesAfter; // in the private /tmp
    };
    const DiskCase cases[] = {
        {"an empty temporary folder stays empty", Nothing, 0},
        {"a lock file another account's ended copy left", AnotherAccountsFile, 1},
        {"a planted symlink", Symlink, 1},
    };

    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The program's own name, in a private network namespace (so no
        // running copy answers) over a private /tmp (so no real file is met).
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
                ::_exit(NoPrivateMachine);
            if (c.planted == AnotherAccountsFile) {
                const int fd = ::open(OldLockFile, O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
                if (fd < 0 || ::fchown(fd, Nobody, Nobody) != 0)
                    ::_exit(PlantingFailed);
                ::close(fd);
            }
            if (c.planted == Symlink && ::symlink(Elsewhere, OldLockFile) != 0)
                ::_exit(PlantingFailed);
            InstanceGuard guard;
            if (guard.acquire() != Result::Acquired)
                ::_exit(Refused);
            struct stat info {};
            if (::lstat(Elsewhere, &info) == 0)
                ::_exit(DiskChanged);
            int entries = 0;
            if (DIR* folder = ::opendir("/tmp")) {
                while (const dirent* entry = ::readdir(folder))
                    entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
                ::closedir(folder);
            }
            ::_exit(entries == c.entriesAfter ? Started : DiskChanged);
        }
        const std::optional<int> result = exitCodeOf(child);
        ASSERT_TRUE(result.has_value()) << "the child did not end";
        if (*result == NoPrivateMachine)
            GTEST_SKIP() << "a private mount and network namespace needs root";
        EXPECT_EQ(*result, Started);
    }
}
