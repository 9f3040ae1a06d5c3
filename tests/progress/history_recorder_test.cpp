// Writing as the drill does: through the recorder's thread.
#include "HistoryTestSupport.h"
#include "progress/HistoryRecorder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace notara;
using namespace notara::progress;
using namespace notara::testing;

namespace {

// Hands runs and answers to a HistoryRecorder, then checks what reached the SQLite file and which
// signals came back. Writing happens on the recorder's own thread, so the tests call waitForWrites
// and then processEvents before they read a signal count. Good writes are read back through a
// separate raw connection. A file filled with garbage must lead to a single recordingStopped and
// to isRecording turning false. The temporary folder is made anew for each test.
class HistoryRecorderTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("history.sqlite")); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(HistoryRecorderTest, WritesOnItsOwnThreadAndTellsWhenARunIsIn)
{
    {
        HistoryRecorder recorder(path());
        QSignalSpy finished(&recorder, &HistoryRecorder::runFinished);
        recorder.startRun({Start, notara::drill::Chapter::AllNotes, 4});
        recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800, 1));
        recorder.recordAnswer(answer(61, AnswerOutcome::Wrong, 1600, 3));
        recorder.finishRun({Start.addSecs(4), false});
        recorder.waitForWrites();
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_TRUE(recorder.isRecording());
    }
    // The block above has destroyed the recorder, so this connection does not share the file with
    // a live writer.
    RawConnection raw(path());
    EXPECT_EQ(raw.value(QStringLiteral("SELECT count(*) FROM answers")).toInt(), 2);
    // The wrong answer's 1600 ms stays out of the median: 800 and 1600 together would average
    // 1200.
    EXPECT_EQ(raw.value(QStringLiteral("SELECT median_ms FROM runs")).toInt(), 800);
}

TEST_F(HistoryRecorderTest, ReportsARefusedFileOnce)
{
    writeGarbage(path());
    HistoryRecorder recorder(path());
    QSignalSpy stopped(&recorder, &HistoryRecorder::recordingStopped);
    recorder.startRun({Start, notara::drill::Chapter::AllNotes, 4});
    recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    recorder.waitForWrites();
    QCoreApplication::processEvents();
    // An answer sent after the refusal must not raise the signal a second time.
    recorder.recordAnswer(answer(60, AnswerOutcome::Right, 800));
    recorder.waitForWrites();
    QCoreApplication::processEvents();
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_TRUE(stopped.at(0).at(0).toString().contains(QStringLiteral("已损坏")));
    EXPECT_FALSE(recorder.isRecording());
}

// Nothing handed over yet, and the writer may still be opening the file:
// waiting must still bring the refusal with the next events.
TEST_F(HistoryRecorderTest, WaitingBringsARefusalBeforeAnythingIsHandedOver)
{
    writeGarbage(path());
    HistoryRecorder recorder(path());
    QSignalSpy stopped(&recorder, &HistoryRecorder::recordingStopped);
    recorder.waitForWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(recorder.isRecording());
}
