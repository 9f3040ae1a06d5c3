// The history file: its schema and upgrades, and the files it refuses
// without touching them.
#include "HistoryTestSupport.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistorySchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace notara;
using namespace notara::progress;
using namespace notara::testing;

namespace {

// The path names a file that does not exist until a test creates it, so each test decides which
// version of the file is opened first.
class HistoryDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistoryDatabaseTest, CreatesTheCurrentSchemaInWalMode)
{
    {
        // The inner block closes the database before the raw connection looks at the file, so the
        // checks below see what was stored and not what the object remembers.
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
    // Qt puts the organization and the application name below the data folder, and leaves the
    // organization level out when that name is empty. The expected path follows both cases, so it
    // does not depend on how the test program names itself.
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
        const qint64 run = db.startRun({Start, notara::drill::Chapter::OneLineOctave, 5});
        ASSERT_GT(run, 0);
        EXPECT_TRUE(db.recordAnswer(answer(60, AnswerOutcome::Right, 900, 1)));
        EXPECT_TRUE(db.recordAnswer(answer(62, AnswerOutcome::Wrong, 2100, 4)));
        EXPECT_TRUE(db.recordAnswer(answer(64, AnswerOutcome::TimeOut, 5000, 10)));
        // Note 97 is refused, but a refused answer is no write error: recording goes on, the run
        // can still be finished, and the file ends up with three answers.
        EXPECT_FALSE(db.recordAnswer(answer(97, AnswerOutcome::Right, 100, 11)));
        EXPECT_TRUE(db.isRecording());
        EXPECT_TRUE(db.finishRun({Start.addSecs(12), false}));
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 3);
    // The single row reads as chapter code 13, 5 seconds per note, one right and two wrong, since
    // the time-out counts as wrong. The run was not completed, the median of 900, 2100 and 5000 is
    // 2100, and the 12 seconds between start and end are stored as 12000 ms.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(chapter || ' ' || seconds_per_note || ' ' || input || ' ' || right_count || ' '"
        " || wrong_count || ' ' || completed || ' ' || median_ms || ' ' || (ended_at - started_at)) FROM runs")).toString(),
        QStringLiteral("13 5 midi 1 2 0 2100 12000"));
    // In SQL, joining text with NULL gives NULL, and group_concat skips NULL rows. Without
    // coalesce the time-out, which has neither key nor input, would vanish from the result instead
    // of showing as dashes. The ordered subquery makes the rows come in the order they were
    // recorded.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(note || ' ' || picture || ' ' || coalesce(answered_note, '-') || ' ' || outcome || ' '"
        " || response_ms || ' ' || coalesce(input, '-'), '|') FROM (SELECT * FROM answers ORDER BY id)")).toString(),
        QStringLiteral("60 160 60 right 900 midi|62 162 63 wrong 2100 midi|64 164 - timeout 5000 -"));
}

namespace {

// An answer without a value stands for a turn that timed out, and the stored text is what the
// run's input column must hold at the end.
struct RunInputCase {
    const char* name;
    std::vector<std::optional<AnswerInput>> answers;
    const char* stored;
};

class RunInputTest : public ::testing::TestWithParam<RunInputCase> {
protected:
    QTemporaryDir m_dir;
};

} // namespace

TEST_P(RunInputTest, ARunIsStoredWithTheInputItsTurnsWereAnsweredWith)
{
    const QString path = m_dir.filePath(QStringLiteral("history.sqlite"));
    {
        HistoryDatabase db(path);
        db.startRun({Start, notara::drill::Chapter::AllNotes, 4});
        int second = 0;
        for (const std::optional<AnswerInput>& input : GetParam().answers) {
            AnswerRecord record = answer(60, input ? AnswerOutcome::Right : AnswerOutcome::TimeOut, 900, ++second);
            // This replaces the input that answer() filled in, so the case alone decides it,
            // including the empty input of a time-out.
            record.input = input;
            ASSERT_TRUE(db.recordAnswer(record));
        }
        ASSERT_TRUE(db.finishRun({Start.addSecs(60), false}));
    }
    RawConnection raw(path);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT input FROM runs")).toString(), QString::fromUtf8(GetParam().stored));
}

// Time-outs have no say in the run's input: a click, a time-out and a click still give "mouse".
// Only two different inputs give "mixed", and a run whose turns all timed out is stored like one
// without turns, as "none".
INSTANTIATE_TEST_SUITE_P(Runs, RunInputTest, ::testing::Values(
    RunInputCase{"clicks", {AnswerInput::Mouse, std::nullopt, AnswerInput::Mouse}, "mouse"},
    RunInputCase{"midi_keyboard", {std::nullopt, AnswerInput::Midi}, "midi"},
    RunInputCase{"both", {AnswerInput::Midi, AnswerInput::Mouse}, "mixed"},
    RunInputCase{"nothing_answered", {std::nullopt, std::nullopt}, "none"},
    RunInputCase{"no_turn", {}, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HistoryDatabaseTest, UpgradesAFirstVersionFileKeepingItsRuns)
{
    {
        // The old file is built by hand with raw SQL and closed at the end of the block, so that
        // HistoryDatabase meets it as a file left by an earlier run of the program.
        RawConnection raw(path());
        for (const QString& statement : firstVersionStatements())
            ASSERT_TRUE(raw.exec(statement));
        ASSERT_TRUE(raw.exec(QStringLiteral("PRAGMA user_version = 1")));
        // The window's counters were stored: the first note was clicked
        // right twice and the third right then wrong.
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO runs VALUES (1, 1000, 9000, 0, 4, 'midi', 3, 2, 0)")));
        // The rows are given without column names, so the values must match the number and order
        // of the first version's columns. All three say 'mouse', even the time-out, which is what
        // the upgrade has to correct.
        ASSERT_TRUE(raw.exec(QStringLiteral(
            "INSERT INTO answers VALUES (1, 1, 2000, 60, 160, 60, 'right', 1200, 'mouse'),"
            " (2, 1, 4000, 61, 261, NULL, 'timeout', 4000, 'mouse'), (3, 1, 6000, 62, 362, 63, 'wrong', 800, 'mouse')")));
    }
    {
        HistoryDatabase db(path());
        ASSERT_TRUE(db.isRecording()) << db.errorText().toStdString();
        // An id above 1 shows that the new run was added beside the upgraded one and did not take
        // its place.
        EXPECT_GT(db.startRun({Start, notara::drill::Chapter::AllNotes, 4}), 1);
        EXPECT_TRUE(db.recordAnswer(answer(70, AnswerOutcome::Right, 700)));
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), currentSchemaVersion());
    // The first version had no median column, so the upgrade works it out from the answers: 800,
    // 1200 and 4000 give 1200.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT median_ms FROM runs WHERE id = 1")).toInt(), 1200);
    // Three answers came from the old file and one was added after the upgrade.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 4);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'answers_by_%'")).toInt(), 2);
    // One count per turn, from the answers; the run's input could not be
    // told apart and stays.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT right_count || ' ' || wrong_count || ' ' || input FROM runs WHERE id = 1")).toString(),
              QStringLiteral("1 2 midi"));
    // A time-out was answered by nobody; a stored click may have been a MIDI
    // key and stays as it was.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(coalesce(input, '-'), ' ') FROM (SELECT input FROM answers WHERE run_id = 1 ORDER BY id)")).toString(),
        QStringLiteral("mouse - mouse"));
    // Every other value in this row is acceptable and id 9 is free, so the unknown input is the
    // one reason left for the insert to fail. It shows that the column's constraint is still in
    // force after the upgrade.
    EXPECT_FALSE(raw.exec(QStringLiteral(
        "INSERT INTO answers (id, run_id, answered_at, note, picture, answered_note, outcome, response_ms, input)"
        " VALUES (9, 1, 7000, 60, 160, 60, 'right', 900, 'pen')"))) << "the input is still checked";
}

namespace {

// Every stored value of the columns that version 3 had, row by row.
const QString VersionThreeRuns = QStringLiteral(
    "SELECT group_concat(quote(id) || ',' || quote(started_at) || ',' || quote(ended_at) || ',' || quote(chapter)"
    " || ',' || quote(seconds_per_note) || ',' || quote(input) || ',' || quote(right_count) || ','"
    " || quote(wrong_count) || ',' || quote(completed) || ',' || quote(median_ms), '|')"
    " FROM (SELECT * FROM runs ORDER BY id)");
// The columns are named one by one, so the same query gives comparable text before and after an
// upgrade that adds columns. quote() turns NULL into the word NULL and puts text in quotes, so a
// number that became text, or a NULL that became an empty string, would show as a difference.
const QString VersionThreeAnswers = QStringLiteral(
    "SELECT group_concat(quote(id) || ',' || quote(run_id) || ',' || quote(answered_at) || ',' || quote(note)"
    " || ',' || quote(picture) || ',' || quote(answered_note) || ',' || quote(outcome) || ','"
    " || quote(response_ms) || ',' || quote(input), '|') FROM (SELECT * FROM answers ORDER BY id)");

// Two finished runs as version 3 stored them: a time-out with neither key
// nor input, a picture number that names no picture, a run never answered.
void writeVersionThreeRows(const QString& path)
{
    // If the schema cannot be written, the assertion leaves only this helper, not the test that
    // called it.
    ASSERT_TRUE(writeSchemaVersion(path, 3));
    RawConnection raw(path);
    ASSERT_TRUE(raw.exec(QStringLiteral(
        "INSERT INTO runs VALUES (1, 1000, 9000, 0, 4, 'mixed', 1, 2, 0, 1200),"
        " (2, 20000, 80000, 100, 6, 'midi', 1, 0, 1, 700), (3, 90000, 91000, 13, 4, 'none', 0, 0, 0, NULL)")));
    // Run 3 gets no answers, which matches its zero counts and its NULL median. The 9999 must come
    // through the upgrade unchanged, although it stands for no picture.
    ASSERT_TRUE(raw.exec(QStringLiteral(
        "INSERT INTO answers VALUES (1, 1, 2000, 60, 160, 60, 'right', 1200, 'mouse'),"
        " (2, 1, 4000, 61, 261, NULL, 'timeout', 4000, NULL), (3, 1, 6000, 62, 362, 63, 'wrong', 800, 'midi'),"
        " (4, 2, 30000, 96, 9999, 96, 'right', 700, 'keyboard')")));
}

} // namespace

TEST_F(HistoryDatabaseTest, UpgradesAVersionThreeFileKeepingEveryStoredValue)
{
    writeVersionThreeRows(path());
    QString runsBefore;
    QString answersBefore;
    {
        // The snapshot is taken before HistoryDatabase opens the file, because opening it is what
        // upgrades it.
        RawConnection raw(path());
        runsBefore = raw.value(VersionThreeRuns).toString();
        answersBefore = raw.value(VersionThreeAnswers).toString();
    }
    // A query that failed would give an empty text both times, and the comparison below would then
    // pass without having compared anything.
    ASSERT_FALSE(answersBefore.isEmpty());
    {
        HistoryDatabase db(path());
        ASSERT_TRUE(db.isRecording()) << db.errorText().toStdString();
    }
    RawConnection raw(path());
    // The version is written as a number here, not taken from currentSchemaVersion(), so this line
    // has to change along with the schema.
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 4);
    EXPECT_EQ(raw.value(VersionThreeRuns).toString(), runsBefore);
    EXPECT_EQ(raw.value(VersionThreeAnswers).toString(), answersBefore);
    // The older rows are single notes.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT group_concat(mode || ':' || quote(key_fifths)) FROM runs")).toString(),
              QStringLiteral("notes:NULL,notes:NULL,notes:NULL"));
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT count(*) FROM answers WHERE line_position IS NULL AND ms_from_previous IS NULL AND key_fifths IS NULL")).toInt(), 4);
    // The new columns are checked as the old ones are.
    EXPECT_FALSE(raw.exec(QStringLiteral(
        "INSERT INTO runs (started_at, chapter, seconds_per_note, input, mode) VALUES (1, 0, 0, 'none', 'scales')")));
    // A key signature has at most seven sharps or flats, so 8 is the first value past the end.
    EXPECT_FALSE(raw.exec(QStringLiteral(
        "INSERT INTO runs (started_at, chapter, seconds_per_note, input, key_fifths) VALUES (1, 0, 0, 'none', 8)")));
}

// A step that fails takes back the whole upgrade, so the older copy that
// wrote the file can still read it.
TEST_F(HistoryDatabaseTest, AFailedUpgradeLeavesTheVersionThreeFileAsItWas)
{
    writeVersionThreeRows(path());
    {
        RawConnection raw(path());
        // The upgrade adds a column of this name itself, and SQLite refuses a second one, so the
        // upgrade fails partway through on a file that is otherwise good.
        ASSERT_TRUE(raw.exec(QStringLiteral("ALTER TABLE answers ADD COLUMN line_position TEXT")));
    }
    {
        HistoryDatabase db(path());
        EXPECT_FALSE(db.isRecording());
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
    // The step that fails concerns the answers table. Finding neither new column in runs as well
    // shows that no part of the upgrade stayed behind, whichever table was changed first.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('runs') WHERE name IN ('mode', 'key_fifths')")).toInt(), 0);
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 4);
}

namespace {

// Builds one key press in a line. Whether it is right follows from comparing the two notes, so a
// test cannot state a result that contradicts them.
LineAnswerRecord linePlay(int target, int played, int position, qint64 msFromPrevious, int fifths)
{
    LineAnswerRecord record;
    // The time counts from Start and not from the previous key, so a run made of several of these
    // calls does not have steadily rising times.
    record.answeredAt = Start.addMSecs(msFromPrevious);
    record.note = target;
    record.answeredNote = played;
    record.right = played == target;
    record.position = position;
    record.msFromPrevious = msFromPrevious;
    record.key = KeySignature(fifths);
    record.input = AnswerInput::ComputerKeyboard;
    return record;
}

} // namespace

TEST_F(HistoryDatabaseTest, KeepsTheKeysPlayedInALineAndRefusesWhatDoesNotFit)
{
    {
        HistoryDatabase db(path());
        RunStart lines{Start, drill::Chapter::TrebleNaturals, 0, RunMode::Lines, KeySignature(2)};
        ASSERT_GT(db.startRun(lines), 0);
        // Both presses are at position 0: the wrong key leaves the line where it is, and the right
        // one answers the same note. Each press is stored as an answer of its own.
        EXPECT_TRUE(db.recordLineAnswer(linePlay(62, 64, 0, 1500, 2)));
        EXPECT_TRUE(db.recordLineAnswer(linePlay(62, 62, 0, 400, 2)));
        // A key off a MIDI keyboard's range, and a clock gone wild, are kept
        // as far as they fit.
        EXPECT_TRUE(db.recordLineAnswer(linePlay(66, 200, 1, qint64(1) << 40, -3)));
        // A played key may lie outside the range, but the target may not, since an answer is filed
        // under its target note.
        EXPECT_FALSE(db.recordLineAnswer(linePlay(30, 30, 2, 500, 2))) << "a target off the keyboard";
        EXPECT_FALSE(db.recordAnswer(answer(60, AnswerOutcome::Right, 800))) << "a single note in a run of lines";
        EXPECT_TRUE(db.finishRun({Start.addSecs(5), true}));

        ASSERT_GT(db.startRun({Start.addSecs(10), drill::Chapter::AllNotes, 4}), 0);
        // The kind of run decides which of the two record calls is accepted. A call of the wrong
        // kind returns false and leaves recording on, as the next check shows.
        EXPECT_FALSE(db.recordLineAnswer(linePlay(60, 60, 0, 500, 0))) << "a line's key in a run of single notes";
        EXPECT_TRUE(db.isRecording());
    }
    RawConnection raw(path());
    // Each key press counts here: one right, and two wrong from the 64 and the 200. The refused
    // target and the refused single note add nothing to either count.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT mode || ' ' || chapter || ' ' || key_fifths || ' ' || seconds_per_note || ' ' || right_count || ' '"
        " || wrong_count || ' ' || completed || ' ' || input FROM runs WHERE id = 1")).toString(),
        QStringLiteral("lines 1 2 0 1 2 1 keyboard"));
    // The picture is 0 because a line's note has none, and the time since the previous key is
    // stored as the response time too.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(note || ' ' || picture || ' ' || coalesce(answered_note, '-') || ' ' || outcome || ' '"
        " || response_ms || ' ' || input || ' ' || line_position || ' ' || ms_from_previous || ' ' || key_fifths, '|')"
        " FROM (SELECT * FROM answers ORDER BY id)")).toString(),
        QStringLiteral("62 0 64 wrong 1500 keyboard 0 1500 2|62 0 62 right 400 keyboard 0 400 2|"
                       "66 0 - wrong 2147483647 keyboard 1 2147483647 -3"));
}

TEST_F(HistoryDatabaseTest, AWriteWaitsForALockThatAnotherCopyHoldsAMoment)
{
    // A copy of Notara that is closing still holds the file while this one
    // starts: the lock is waited for, not taken for another writer's.
    HistoryDatabase db(path());
    db.startRun({Start, notara::drill::Chapter::AllNotes, 4});
    std::promise<void> locked;
    std::thread closingCopy([this, &locked] {
        RawConnection other(path());
        // BEGIN IMMEDIATE takes the write lock at once, whereas a plain BEGIN would take it only
        // at the first write. The promise is fulfilled after that, so the main thread cannot write
        // before the lock is held.
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.exec(QStringLiteral("COMMIT"));
    });
    locked.get_future().wait();
    // This check does not end the test when it fails, so the join below is still reached.
    // Destroying a thread that was not joined would end the whole program.
    EXPECT_TRUE(db.recordAnswer(answer(60, AnswerOutcome::Right, 800)));
    closingCopy.join();
    EXPECT_TRUE(db.isRecording()) << db.errorText().toStdString();
}

TEST_F(HistoryDatabaseTest, ClosesARunThatWasCutShort)
{
    {
        HistoryDatabase db(path());
        db.startRun({Start, notara::drill::Chapter::AllNotes, 4});
        db.recordAnswer(answer(60, AnswerOutcome::Right, 1000, 2));
        db.recordAnswer(answer(61, AnswerOutcome::Wrong, 3000, 5));
    }
    // The run was never finished, so its totals come from its answers. It ends with the last one,
    // 5 seconds after the start, and of the two times 1000 and 3000 the lower is taken as the
    // median.
    HistoryDatabase reopened(path());
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT right_count || ' ' || wrong_count || ' ' || median_ms || ' ' || (ended_at - started_at) FROM runs")).toString(),
        QStringLiteral("1 1 1000 5000"));
}

TEST_F(HistoryDatabaseTest, AWriterElsewhereStopsRecordingOnceAndForAll)
{
    // The short timeout keeps the wait for the lock to about 50 ms, since the lock below is not
    // released while the write is waiting.
    HistoryDatabase db(path(), std::chrono::milliseconds(50));
    QSignalSpy stopped(&db, &HistoryDatabase::recordingStopped);
    db.startRun({Start, notara::drill::Chapter::AllNotes, 4});
    ASSERT_TRUE(db.recordAnswer(answer(60, AnswerOutcome::Right, 800)));
    {
        RawConnection other(path());
        ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_FALSE(db.recordAnswer(answer(61, AnswerOutcome::Right, 800)));
        other.exec(QStringLiteral("ROLLBACK"));
    }
    // The lock is gone by now and the write would succeed, but the first failure has switched
    // recording off for the life of this object.
    EXPECT_FALSE(db.recordAnswer(answer(62, AnswerOutcome::Right, 800)));
    EXPECT_FALSE(db.finishRun({Start, false}));
    EXPECT_FALSE(db.isRecording());
    // Three calls were refused after the lock was taken, but the signal came once. The count is
    // asserted because the next line reads the first signal's argument.
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), db.errorText());
    EXPECT_TRUE(db.errorText().contains(QStringLiteral("正被另一个程序写入")));
}

namespace {

// The name does more than label the case: the test compares it with "locked" and "read_only" to
// add their extra steps, so renaming one of those here alone would leave its steps out.
struct RefusedFile {
    const char* name;
    std::function<void(const QString& path)> prepare;
    const char* expectedText;
};


void writeNewerSchema(const QString& path)
{
    RawConnection raw(path);
    raw.exec(QStringLiteral("CREATE TABLE future (x)"));
    // One above the current version, so the file stays too new however far the schema moves on.
    raw.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentSchemaVersion() + 1));
}

// The database is closed on return. SQLite then moves the write-ahead log into the main file, so
// the hash taken afterwards covers the run and its answer.
void writeCurrentFile(const QString& path)
{
    HistoryDatabase db(path);
    db.startRun({Start, notara::drill::Chapter::AllNotes, 4});
    db.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    db.finishRun({Start, false});
}

class RefusedFileTest : public ::testing::TestWithParam<RefusedFile> {
protected:
    QTemporaryDir m_dir;
};

// Opens the file as HistoryDatabase would, reporting how it went in the exit
// status: 0 refused with the expected text, 1 recording, 2 another text.
int openAndJudge(const QString& path, const QString& expectedText)
{
    HistoryDatabase db(path, std::chrono::milliseconds(50));
    if (db.isRecording())
        return 1;
    // A database that is not recording must also turn down a new run, with -1 in place of an id.
    if (db.startRun({Start, notara::drill::Chapter::AllNotes, 4}) != -1)
        return 1;
    // The message has to name the reason and the file, so one that leaves out the path counts as
    // another text.
    return db.errorText().contains(expectedText) && db.errorText().contains(path) ? 0 : 2;
}

} // namespace

TEST_P(RefusedFileTest, ReportsOneLineAndLeavesTheFileAsItWas)
{
    const QString path = m_dir.filePath(QStringLiteral("history.sqlite"));
    GetParam().prepare(path);
    const QByteArray before = fileHash(path);
    // Without this check a file that could not be read before or after would pass as unchanged.
    ASSERT_FALSE(before.isEmpty());
    const QString expected = QString::fromUtf8(GetParam().expectedText);

    // Declared outside the condition so that the lock lasts until the other connection has been
    // judged. The inserted row is never committed and is dropped when the connection closes.
    std::unique_ptr<RawConnection> writer;
    if (std::string(GetParam().name) == "locked") {
        writer = std::make_unique<RawConnection>(path);
        ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE")));
        ASSERT_TRUE(writer->exec(QStringLiteral("INSERT INTO runs (started_at, chapter, seconds_per_note, input) VALUES (1, 0, 4, 'mouse')")));
    }
    // The folder loses its write permission as well as the file, because SQLite creates its log
    // and shared-memory files next to the database. Read and search permission for others lets the
    // unprivileged child reach the file.
    if (std::string(GetParam().name) == "read_only") {
        // Root writes through any mode bits, so the open runs as nobody.
        ::chmod(QFile::encodeName(path).constData(), 0444);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0555);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group is changed first, since a process that has given up root can no longer
            // change it. Status 3 keeps a failure here apart from the results of openAndJudge().
            // Leaving through _exit() skips the destructors, so the child does not remove the
            // folder that the parent still uses.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            ::_exit(openAndJudge(path, expected));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        // A child that was ended by a signal has no exit status to read. The folder is already
        // writable again at this point, so it can be removed even if the assertion ends the test.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_EQ(openAndJudge(path, expected), 0);
    }
    // The second connection is closed before the hash is taken, so the comparison shows what the
    // file looks like once everyone has let go of it.
    writer.reset();
    EXPECT_EQ(fileHash(path), before);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, ::testing::Values(
    RefusedFile{"garbage", writeGarbage, "已损坏"},
    RefusedFile{"newer_schema", writeNewerSchema, "更新版本"},
    RefusedFile{"locked", writeCurrentFile, "正被另一个程序写入"},
    RefusedFile{"read_only", writeCurrentFile, "不可写"}),
    [](const auto& info) { return std::string(info.param.name); });
