// The history file: its schema and upgrades, what a kill leaves in it, and
// the files it refuses without touching them.
#include "progress/HistoryDatabase.h"
#include "progress/HistoryRecorder.h"
#include "progress/HistorySchema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace notara::progress;

namespace {

const QDateTime Start = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);

AnswerRecord answer(int note, AnswerOutcome outcome, int responseMs, int secondsIn = 0)
{
    AnswerRecord record;
    record.answeredAt = Start.addSecs(secondsIn);
    record.note = note;
    record.picture = 100 + note;
    record.answeredNote = outcome == AnswerOutcome::TimeOut ? 0 : (outcome == AnswerOutcome::Right ? note : note + 1);
    record.outcome = outcome;
    record.responseMs = responseMs;
    record.input = AnswerInput::Midi;
    return record;
}

// A plain connection beside the one under test, as another program would hold.
class RawConnection {
public:
    explicit RawConnection(const QString& path)
        : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QVariant value(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql) || !query.next())
            return {};
        return query.value(0);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        return query.exec(sql);
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class HistoryDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistoryDatabaseTest, CreatesTheCurrentSchemaInWalMode)
{
    {
        HistoryDatabase db(path());
        EXPECT_TRUE(db.isRecording()) << db.errorText().toStdString();
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), currentSchemaVersion());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('runs', 'answers')")).toInt(), 2);
}

TEST_F(HistoryDatabaseTest, DefaultPathFollowsXdgDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    const QString expected = QDir(m_dir.path()).filePath(QCoreApplication::organizationName().isEmpty()
        ? QCoreApplication::applicationName() : QCoreApplication::organizationName() + QLatin1Char('/')
            + QCoreApplication::applicationName());
    EXPECT_EQ(HistoryDatabase::defaultPath(), QDir(expected).filePath(QStringLiteral("history.sqlite")));
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(HistoryDatabaseTest, KeepsEveryFieldOfARunAndItsAnswers)
{
    {
        HistoryDatabase db(path());
        const qint64 run = db.startRun({Start, 13, 5, AnswerInput::Midi});
        ASSERT_GT(run, 0);
        EXPECT_TRUE(db.recordAnswer(answer(60, AnswerOutcome::Right, 900, 1)));
        EXPECT_TRUE(db.recordAnswer(answer(62, AnswerOutcome::Wrong, 2100, 4)));
        EXPECT_TRUE(db.recordAnswer(answer(64, AnswerOutcome::TimeOut, 5000, 10)));
        EXPECT_FALSE(db.recordAnswer(answer(97, AnswerOutcome::Right, 100, 11)));
        EXPECT_TRUE(db.isRecording());
        EXPECT_TRUE(db.finishRun({Start.addSecs(12), 1, 2, false}));
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 3);
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(chapter || ' ' || seconds_per_note || ' ' || input || ' ' || right_count || ' '"
        " || wrong_count || ' ' || completed || ' ' || median_ms || ' ' || (ended_at - started_at)) FROM runs")).toString(),
        QStringLiteral("13 5 midi 1 2 0 2100 12000"));
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(note || ' ' || picture || ' ' || coalesce(answered_note, '-') || ' ' || outcome || ' '"
        " || response_ms || ' ' || input, '|') FROM (SELECT * FROM answers ORDER BY id)")).toString(),
        QStringLiteral("60 160 60 right 900 midi|62 162 63 wrong 2100 midi|64 164 - timeout 5000 midi"));
}

TEST_F(HistoryDatabaseTest, UpgradesAFirstVersionFileKeepingItsRuns)
{
    {
        RawConnection raw(path());
        for (const QString& statement : firstVersionStatements())
            ASSERT_TRUE(raw.exec(statement));
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO runs VALUES (1, 1000, 9000, 0, 4, 'mouse', 2, 1, 0)")));
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO answers VALUES (1, 1, 2000, 60, 160, 60, 'right', 1200, 'mouse'),"
            " (2, 1, 4000, 61, 261, NULL, 'timeout', 4000, 'mouse'), (3, 1, 6000, 62, 362, 62, 'right', 800, 'mouse')")));
    }
    {
        HistoryDatabase db(path());
        ASSERT_TRUE(db.isRecording()) << db.errorText().toStdString();
        EXPECT_GT(db.startRun({Start, 0, 4, AnswerInput::Mouse}), 1);
        EXPECT_TRUE(db.recordAnswer(answer(70, AnswerOutcome::Right, 700)));
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), currentSchemaVersion());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT median_ms FROM runs WHERE id = 1")).toInt(), 1200);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 4);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'answers_by_%'")).toInt(), 2);
}

TEST_F(HistoryDatabaseTest, ClosesARunThatWasCutShort)
{
    {
        HistoryDatabase db(path());
        db.startRun({Start, 0, 4, AnswerInput::Mouse});
        db.recordAnswer(answer(60, AnswerOutcome::Right, 1000, 2));
        db.recordAnswer(answer(61, AnswerOutcome::Wrong, 3000, 5));
    }
    HistoryDatabase reopened(path());
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT right_count || ' ' || wrong_count || ' ' || median_ms || ' ' || (ended_at - started_at) FROM runs")).toString(),
        QStringLiteral("1 1 1000 5000"));
}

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
    const RunStart run{Start, 0, 4, AnswerInput::Mouse};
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

TEST_F(HistoryDatabaseTest, AWriterElsewhereStopsRecordingOnceAndForAll)
{
    HistoryDatabase db(path());
    QSignalSpy stopped(&db, &HistoryDatabase::recordingStopped);
    db.startRun({Start, 0, 4, AnswerInput::Mouse});
    ASSERT_TRUE(db.recordAnswer(answer(60, AnswerOutcome::Right, 800)));
    {
        RawConnection other(path());
        ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_FALSE(db.recordAnswer(answer(61, AnswerOutcome::Right, 800)));
        other.exec(QStringLiteral("ROLLBACK"));
    }
    EXPECT_FALSE(db.recordAnswer(answer(62, AnswerOutcome::Right, 800)));
    EXPECT_FALSE(db.finishRun({Start, 1, 0, false}));
    EXPECT_FALSE(db.isRecording());
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), db.errorText());
    EXPECT_TRUE(db.errorText().contains(QStringLiteral("正被另一个程序写入")));
}

namespace {

struct RefusedFile {
    const char* name;
    std::function<void(const QString& path)> prepare;
    const char* expectedText;
};

void writeGarbage(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.append(char((i * 131 + 7) % 251));
    file.write(bytes);
}

void writeNewerSchema(const QString& path)
{
    RawConnection raw(path);
    raw.exec(QStringLiteral("CREATE TABLE future (x)"));
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentSchemaVersion() + 1));
}

void writeCurrentFile(const QString& path)
{
    HistoryDatabase db(path);
    db.startRun({Start, 0, 4, AnswerInput::Mouse});
    db.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    db.finishRun({Start, 1, 0, false});
}

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {
protected:
    QTemporaryDir m_dir;
};

// Opens the file as HistoryDatabase would, reporting how it went in the exit
// status: 0 refused with the expected text, 1 recording, 2 another text.
int openAndJudge(const QString& path, const QString& expectedText)
{
    HistoryDatabase db(path);
    if (db.isRecording())
        return 1;
    if (db.startRun({Start, 0, 4, AnswerInput::Mouse}) != -1)
        return 1;
    return db.errorText().contains(expectedText) && db.errorText().contains(path) ? 0 : 2;
}

} // namespace

TEST_P(RefusedFileTest, ReportsOneLineAndLeavesTheFileAsItWas)
{
    const QString path = m_dir.filePath(QStringLiteral("history.sqlite"));
    GetParam().prepare(path);
    const QByteArray before = fileHash(path);
    ASSERT_FALSE(before.isEmpty());
    const QString expected = QString::fromUtf8(GetParam().expectedText);

    std::unique_ptr<RawConnection> writer;
    if (std::string(GetParam().name) == "locked") {
        writer = std::make_unique<RawConnection>(path);
        ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(writer->exec(QStringLiteral("INSERT INTO runs (started_at, chapter, seconds_per_note, input) VALUES (1, 0, 4, 'mouse')")));
    }
    if (std::string(GetParam().name) == "read_only") {
        // Root writes through any mode bits, so the open runs as nobody.
        ::chmod(QFile::encodeName(path).constData(), 0444);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0555);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            ::_exit(openAndJudge(path, expected));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(openAndJudge(path, expected), 0);
    }
    writer.reset();
    EXPECT_EQ(fileHash(path), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::Values(
    RefusedFile{"garbage", writeGarbage, "已损坏"},
    RefusedFile{"newer_schema", writeNewerSchema, "更新版本"},
    RefusedFile{"locked", writeCurrentFile, "正被另一个程序写入"},
    RefusedFile{"read_only", writeCurrentFile, "不可写"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryDatabaseTest, TheRecorderWritesOnItsOwnThreadAndTellsWhenARunIsIn)
{
    {
        HistoryRecorder recorder(path());
        QSignalSpy finished(&recorder, &HistoryRecorder::runFinished);
        recorder.startRun({Start, 0, 4, AnswerInput::Mouse});
        recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800, 1));
        recorder.recordAnswer(answer(61, AnswerOutcome::Wrong, 1600, 3));
        recorder.finishRun({Start.addSecs(4), 1, 1, false});
        recorder.waitForWrites();
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(recorder.isRecording());
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 2);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT median_ms FROM runs")).toInt(), 800);
}

TEST_F(HistoryDatabaseTest, TheRecorderReportsARefusedFileOnce)
{
    writeGarbage(path());
    HistoryRecorder recorder(path());
    QSignalSpy stopped(&recorder, &HistoryRecorder::recordingStopped);
    recorder.startRun({Start, 0, 4, AnswerInput::Mouse});
    recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    recorder.waitForWrites();
    QCoreApplication::processEvents();
    recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    recorder.waitForWrites();
    QCoreApplication::processEvents();
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toString().contains(QStringLiteral("已损坏")));
    EXPECT_FALSE(recorder.isRecording());
}
