// Sessions of reading lines and one-minute tests as the line run tells of
// them, recorded through the writer thread into a real file.
#include "HistoryFixture.h"
#include "HistoryTestSupport.h"
#include "progress/HistoryRecorder.h"
#include "progress/LineRecorder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace notara;
using namespace notara::progress;
using namespace notara::testing;
using drill::Chapter;
using drill::LineMode;

namespace {

// Plays the part of a line run by calling LineRecorder directly: a session starts, a line is
// shown, keys are played, the line finishes and the session stops, in that order. LineRecorder
// passes this on to a HistoryRecorder, which writes on its own thread, so results are read after
// settle. The tests then compare the summary text sent to the learner with the rows found through
// a raw connection. Lines built here carry a key signature and four blank notes, since the notes
// played are described separately by played().
drill::ReadingLine lineIn(int fifths)
{
    drill::ReadingLine line;
    line.key = KeySignature(fifths);
    line.notes.resize(4);
    return line;
}

// What the line run tells of one key played at the cursor.
drill::LinePlay played(LineMode mode, Chapter chapter, int fifths, int position, int target, int key, qint64 ms,
                       AnswerInput input = AnswerInput::Midi)
{
    drill::LinePlay play;
    play.mode = mode;
    play.chapter = chapter;
    play.key = KeySignature(fifths);
    play.position = position;
    play.target = target;
    play.played = key;
    // Right or wrong follows from the two keys, so a test asks for a mistake by passing a key that
    // differs from the target.
    play.right = key == target;
    play.msFromPrevious = ms;
    play.input = input;
    return play;
}

class LineRecorderTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    // The order matters: first the writer finishes what it was given, then the event loop delivers
    // what it reported to this thread. Counting signals without both steps could miss some.
    void settle(HistoryRecorder& history)
    {
        history.waitForWrites();
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LineRecorderTest, ASessionOfLinesIsOneRunWithEachKeyPlayedAsAnAnswer)
{
    {
        HistoryRecorder history(path());
        LineRecorder recorder(history);
        QSignalSpy finished(&history, &HistoryRecorder::runFinished);
        QSignalSpy summaries(&recorder, &LineRecorder::summaryChanged);
        constexpr LineMode Lines = LineMode::Lines;
        recorder.sessionStarted(Lines, Chapter::TrebleNaturals);
        // The key changes from line to line: G major, then F major.
        recorder.lineShown(lineIn(1));
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, 1, 0, 67, 67, 1800));
        // A wrong key leaves the cursor where it is: position 1 is played again with the right
        // key, and both tries become answers.
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, 1, 1, 66, 65, 700, AnswerInput::Mouse));
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, 1, 1, 66, 66, 500));
        // Two notes, one of them right at the first try, in 3000 ms, which is the sum of 1800, 700
        // and 500.
        recorder.lineFinished({2, 1, 3000});
        recorder.lineShown(lineIn(-1));
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, -1, 0, 70, 70, 900));
        recorder.sessionStopped(true);
        // Nothing after the stop is kept.
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, -1, 1, 72, 72, 900));
        settle(history);
        EXPECT_EQ(finished.count(), 1);
        ASSERT_EQ(summaries.count(), 1);
        // Two notes in 3 seconds make 40 a minute, and one of two right at the first try makes
        // 50%. The right key in the unfinished second line does not count here, although it does
        // count in the run's right_count of 3.
        EXPECT_EQ(summaries.at(0).at(0).toString(), QStringLiteral("读谱行：每分钟 40 个音符，正确率 50%"));
    }
    RawConnection raw(path());
    // The run keeps the key of its first line, 1, though the second line is in -1. Midi and mouse
    // within one run give "mixed", and one finished line is enough for completed to be 1.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(mode || ' ' || chapter || ' ' || key_fifths || ' ' || seconds_per_note || ' '"
        " || right_count || ' ' || wrong_count || ' ' || completed || ' ' || input || ' ' || (ended_at IS NOT NULL), '|')"
        " FROM runs")).toString(),
        QStringLiteral("lines 1 1 0 3 1 1 mixed 1"));
    // Here the key signature and the input belong to the single answer, so the last row has -1
    // where the run has 1. The picture is 0 in all rows, and the time since the previous key also
    // serves as the response time.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(note || ' ' || picture || ' ' || answered_note || ' ' || outcome || ' ' || response_ms"
        " || ' ' || input || ' ' || line_position || ' ' || ms_from_previous || ' ' || key_fifths, '|')"
        " FROM (SELECT * FROM answers ORDER BY id)")).toString(),
        QStringLiteral("67 0 67 right 1800 midi 0 1800 1|66 0 65 wrong 700 mouse 1 700 1|"
                       "66 0 66 right 500 midi 1 500 1|70 0 70 right 900 midi 0 900 -1"));
}

TEST_F(LineRecorderTest, AChapterChangedBetweenLinesBeginsARunOfThatChapter)
{
    constexpr LineMode Lines = LineMode::Lines;
    {
        HistoryRecorder history(path());
        LineRecorder recorder(history);
        recorder.sessionStarted(Lines, Chapter::TrebleNaturals);
        recorder.lineShown(lineIn(0));
        recorder.notePlayed(played(Lines, Chapter::TrebleNaturals, 0, 0, 67, 67, 800));
        recorder.lineFinished({1, 1, 800});
        // The chapter changes while the next line shows: that line's keys
        // are the bass chapter's; the session is stopped before it ends.
        recorder.lineShown(lineIn(0));
        // No new sessionStarted comes before this. The chapter carried by the play itself, not the
        // one the session began with, must make the recorder open a second run.
        recorder.notePlayed(played(Lines, Chapter::BassNaturals, 0, 0, 48, 48, 600));
        recorder.notePlayed(played(Lines, Chapter::BassNaturals, 0, 1, 50, 52, 700));
        recorder.sessionStopped(true);
        settle(history);
    }
    RawConnection raw(path());
    // The treble run has a finished line and is completed. The bass run has one right and one
    // wrong key but no finished line, so it stays at 0 even though sessionStopped was given true.
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(chapter || ' ' || right_count || ' ' || wrong_count || ' ' || completed, '|')"
        " FROM (SELECT * FROM runs ORDER BY id)")).toString(),
        QStringLiteral("%1 1 0 1|%2 1 1 0")
            .arg(drill::chapterCode(Chapter::TrebleNaturals))
            .arg(drill::chapterCode(Chapter::BassNaturals)));
    EXPECT_EQ(raw.value(QStringLiteral(
        "SELECT group_concat(r.chapter || ' ' || a.note, '|') FROM answers a JOIN runs r ON r.id = a.run_id"
        " ORDER BY a.id")).toString(),
        QStringLiteral("%1 67|%2 48|%2 50")
            .arg(drill::chapterCode(Chapter::TrebleNaturals))
            .arg(drill::chapterCode(Chapter::BassNaturals)));
}

TEST_F(LineRecorderTest, ATestIsARunOfItsOwnAndSaysHowItCompares)
{
    {
        // These scores are in the file before the recorder opens it: 45 is the one to beat for all
        // notes, and 30 for the bass chapter.
        HistoryDatabase db(path());
        writeLineSession(db, minuteTest(Chapter::AllNotes, Start, 45));
        writeLineSession(db, minuteTest(Chapter::AllNotes, Start.addSecs(100), 60, false));
        writeLineSession(db, minuteTest(Chapter::BassNaturals, Start.addSecs(200), 30));
    }
    struct Case {
        const char* name;
        Chapter chapter;
        int right;
        int wrong;
        const char* summary;
    };
    // A test stopped before its minute is no score to beat.
    const Case rows[] = {
        {"below the best", Chapter::AllNotes, 42, 2, "一分钟测试：每分钟 42 个音符，正确率 95%，最佳 45"},
        {"above the best", Chapter::AllNotes, 46, 0, "一分钟测试：每分钟 46 个音符，正确率 100%，新的最佳成绩"},
        {"a chapter's first test", Chapter::TrebleNaturals, 20, 5, "一分钟测试：每分钟 20 个音符，正确率 80%，新的最佳成绩"},
        {"the best of another chapter", Chapter::BassNaturals, 25, 0, "一分钟测试：每分钟 25 个音符，正确率 100%，最佳 30"},
    };
    // One recorder serves all rows, so their order counts: the 46 of the second row is compared
    // with a file that already holds the 42 of the first.
    HistoryRecorder history(path());
    LineRecorder recorder(history);
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        QSignalSpy summaries(&recorder, &LineRecorder::summaryChanged);
        recorder.sessionStarted(LineMode::MinuteTest, row.chapter);
        recorder.lineShown(lineIn(0));
        for (int i = 0; i < row.right + row.wrong; ++i) {
            // The wrong keys come first: with 42 right and 2 wrong, the first two plays are 61
            // against a target of 60 and the other 42 hit it. 42 of 44 is 95.45%, shown as 95%.
            const int key = i < row.wrong ? 61 : 60;
            recorder.notePlayed(played(LineMode::MinuteTest, row.chapter, 0, i % 4, 60, key, 1000));
        }
        // This line alone would read as 60 notes a minute at 100%. The expected texts show that
        // the summary takes its figures from testFinished instead.
        recorder.lineFinished({4, 4, 4000});
        recorder.testFinished({row.chapter, row.right, row.wrong});
        recorder.sessionStopped(true);
        settle(history);
        ASSERT_EQ(summaries.count(), 1);
        EXPECT_EQ(summaries.at(0).at(0).toString(), QString::fromUtf8(row.summary));
        // Each test is in the file before the next one compares with it.
        RawConnection raw(path());
        EXPECT_EQ(raw.value(QStringLiteral(
            "SELECT mode || ' ' || chapter || ' ' || right_count || ' ' || wrong_count || ' ' || completed"
            " FROM runs ORDER BY id DESC LIMIT 1")).toString(),
            QStringLiteral("test %1 %2 %3 1").arg(drill::chapterCode(row.chapter)).arg(row.right).arg(row.wrong));
    }
}

TEST_F(LineRecorderTest, ASessionStoppedBeforeItsFirstLineKeepsNothing)
{
    {
        HistoryRecorder history(path());
        LineRecorder recorder(history);
        recorder.sessionStarted(LineMode::Lines, Chapter::AllNotes);
        // No lineShown came before the stop, so not even an empty run may be left behind.
        recorder.sessionStopped(false);
        settle(history);
    }
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM runs")).toInt(), 0);
}

TEST_F(LineRecorderTest, AFileThatCannotBeRecordedToIsToldOnceAndKeepsItsBytes)
{
    writeGarbage(path());
    const QByteArray before = fileHash(path());
    HistoryRecorder history(path());
    LineRecorder recorder(history);
    // The spy is set up before settle, so a message sent while the file is being refused is
    // counted too.
    QSignalSpy summaries(&recorder, &LineRecorder::summaryChanged);
    // The file is refused as the program starts, long before a first line.
    settle(history);
    for (const LineMode mode : {LineMode::Lines, LineMode::MinuteTest}) {
        recorder.sessionStarted(mode, Chapter::AllNotes);
        recorder.lineShown(lineIn(0));
        recorder.notePlayed(played(mode, Chapter::AllNotes, 0, 0, 60, 60, 800));
        recorder.lineFinished({1, 1, 800});
        if (mode == LineMode::MinuteTest)
            recorder.testFinished({Chapter::AllNotes, 1, 0});
        recorder.sessionStopped(true);
        settle(history);
    }
    // Two sessions in two modes still give one message in all: neither a second refusal nor a
    // score for keys that were not kept.
    ASSERT_EQ(summaries.count(), 1);
    EXPECT_TRUE(summaries.at(0).at(0).toString().contains(QStringLiteral("已损坏")));
    EXPECT_EQ(fileHash(path()), before);
}
