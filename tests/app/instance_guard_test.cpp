#include "app/InstanceGuard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using notara::app::InstanceGuard;
using Result = InstanceGuard::Result;

TEST(InstanceGuard, SecondCopyIsRefusedUntilTheFirstReleases)
{
    QTemporaryDir dir;
    InstanceGuard first(dir.path());
    InstanceGuard second(dir.path());
    ASSERT_EQ(first.acquire(), Result::Acquired);
    EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
    first.release();
    EXPECT_EQ(second.acquire(), Result::Acquired);
}

TEST(InstanceGuard, LockFileIsNamedAfterTheGuid)
{
    QTemporaryDir dir;
    EXPECT_TRUE(InstanceGuard(dir.path()).lockFilePath().endsWith(
        QStringLiteral("Notara-{85FB1A76-1B49-42A3-BB20-F9858EF67C53}.lock")));
}

TEST(InstanceGuard, CopyKilledWithSigkillLeavesNothingThatBlocks)
{
    QTemporaryDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceGuard guard(dir.path());
        const char answer = guard.acquire() == Result::Acquired ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    InstanceGuard mine(dir.path());
    EXPECT_EQ(mine.acquire(), Result::AlreadyRunning);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(mine.acquire(), Result::Acquired);
    close(ready[0]);
    close(ready[1]);
}

TEST(InstanceGuard, LockFileOfAnotherUserRefusesTheStart)
{
    QTemporaryDir dir;
    InstanceGuard guard(dir.path());
    QFile file(guard.lockFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (chown(QFile::encodeName(file.fileName()).constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    EXPECT_EQ(guard.acquire(), Result::AccessDenied);
}

TEST(InstanceGuard, PlantedSymlinkIsNotFollowed)
{
    QTemporaryDir dir;
    InstanceGuard guard(dir.path());
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(target, guard.lockFilePath()));
    EXPECT_EQ(guard.acquire(), Result::AccessDenied);
    EXPECT_FALSE(QFile::exists(target));
}
