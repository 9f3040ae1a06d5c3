// What a kill leaves in the file: every answer already judged, written
// straight to the file or through the recorder's thread. The test runs its
// own executable as the child that is killed.
#include "HistoryTestSupport.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryRecorder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

using namespace notara;
using namespace notara::progress;
using namespace notara::testing;

namespace {

void tellParent(int marker)
{
    const QByteArray line = QByteArray::number(marker) + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) < 0)
        ::_exit(1);
}

} // namespace

// The child half of the kill tests: records until it is killed, telling the
// parent the marker of each answer once it counts as judged. Straight to the
// file, that is when recordAnswer() returns; through the recorder, when the
// next note shows, 200 ms later.
TEST(HistoryKillChild, RecordsUntilKilled)
{
    const QString path = qEnvironmentVariable("NOTARA_HISTORY_KILL_CHILD");
    if (path.isEmpty())
        GTEST_SKIP() << "run by the kill tests";
    const RunStart run{Start, notara::drill::Chapter::AllNotes, 4};
    if (qEnvironmentVariable("NOTARA_HISTORY_KILL_MODE") == QStringLiteral("recorder")) {
        HistoryRecorder recorder(path);
        recorder.startRun(run);
        for (int marker = 1;; ++marker) {
            recorder.recordAnswer(answer(36 + marker % 61, AnswerOutcome::Right, marker));
            QThread::msleep(200);
            tellParent(marker);
        }
    }
    HistoryDatabase db(path);
    ASSERT_TRUE(db.isRecording());
    db.startRun(run);
    for (int marker = 1;; ++marker) {
        ASSERT_TRUE(db.recordAnswer(answer(36 + marker % 61, AnswerOutcome::Right, marker)));
        tellParent(marker);
    }
}

namespace {

struct KillCase {
    const char* name;
    const char* mode;
    int markers; // how many judged answers the parent waits for
};

class KillTest : public ::testing::TestWithParam<KillCase> {
protected:
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(KillTest, LosesNothingJudged)
{
    const QString path = m_dir.filePath(QStringLiteral("history.sqlite"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NOTARA_HISTORY_KILL_CHILD"), path);
    environment.insert(QStringLiteral("NOTARA_HISTORY_KILL_MODE"), QString::fromLatin1(GetParam().mode));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HistoryKillChild.RecordsUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray told;
    int highest = 0;
    while (highest < GetParam().markers && child.waitForReadyRead(10000)) {
        told += child.readAllStandardOutput();
        for (const QByteArray& line : told.split('\n'))
            highest = std::max(highest, line.toInt());
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    told += child.readAllStandardOutput();
    for (const QByteArray& line : told.split('\n'))
        highest = std::max(highest, line.toInt());
    ASSERT_GE(highest, GetParam().markers);

    RawConnection raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(DISTINCT response_ms) FROM answers WHERE response_ms <= %1")
                            .arg(highest)).toInt(), highest);
}

INSTANTIATE_TEST_SUITE_P(Writers, KillTest, ::testing::Values(
    KillCase{"database", "database", 500},
    KillCase{"recorder", "recorder", 5}),
    [](const auto& info) { return std::string(info.param.name); });

