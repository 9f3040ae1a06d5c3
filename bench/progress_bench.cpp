// The learner's history: what recording costs a turn, and how long the
// progress window takes to open on a long history.
#include "HistoryFixture.h"
#include "drill/NotePicker.h"
#include "drill/NotePictures.h"
#include "core/Pitch.h"
#include "drill/RandomSource.h"
#include "progress/HistoryDatabase.h"
#include "progress/HistoryQueries.h"
#include "progress/HistoryRecorder.h"
#include "progress/ProgressWindow.h"
#include "progress/QtChartViews.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace notara;

// The drill's own work in a turn: draw the next note and decode its staff and
// name pictures.
drill::NotePicture turn(drill::RandomSource& random)
{
    const drill::NotePicture target = drill::pickTarget(drill::Chapter::AllNotes, random);
    benchmark::DoNotOptimize(drill::loadNotePicture(drill::pictureResourceName(target)));
    benchmark::DoNotOptimize(drill::loadNotePicture(drill::namePictureResourceName(target.note)));
    return target;
}

progress::AnswerRecord answerTo(const drill::NotePicture& target)
{
    progress::AnswerRecord answer;
    answer.answeredAt = QDateTime::currentDateTime();
    answer.note = target.note;
    answer.picture = target;
    answer.answeredNote = target.note;
    answer.outcome = progress::AnswerOutcome::Right;
    answer.responseMs = 1500;
    return answer;
}

// Both turn benchmarks stop the clock between turns, where the program waits
// 200 ms for the next note, so that the pause's own cost falls on both.
void BM_TurnWithoutRecording(benchmark::State& state)
{
    drill::MersenneRandom random(7);
    for (auto _ : state) {
        benchmark::DoNotOptimize(answerTo(turn(random)));
        state.PauseTiming();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TurnWithoutRecording)->Unit(benchmark::kMicrosecond);

// The window hands each answer to the recorder's writer thread.
void BM_TurnWithRecording(benchmark::State& state)
{
    QTemporaryDir dir;
    progress::HistoryRecorder recorder(dir.filePath(QStringLiteral("history.sqlite")));
    recorder.startRun({QDateTime::currentDateTime(), drill::Chapter::AllNotes, 4});
    drill::MersenneRandom random(7);
    for (auto _ : state) {
        recorder.recordAnswer(answerTo(turn(random)));
        // The writer has the 200 ms before the next note to itself.
        state.PauseTiming();
        recorder.waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TurnWithRecording)->Unit(benchmark::kMicrosecond);

// What handing one answer to the writer costs the window thread.
void BM_HandAnswerToRecorder(benchmark::State& state)
{
    QTemporaryDir dir;
    progress::HistoryRecorder recorder(dir.filePath(QStringLiteral("history.sqlite")));
    recorder.startRun({QDateTime::currentDateTime(), drill::Chapter::AllNotes, 4});
    const progress::AnswerRecord answer = answerTo({drill::PictureStyle::SharpsLowSplit, 60});
    for (auto _ : state) {
        recorder.recordAnswer(answer);
        state.PauseTiming();
        recorder.waitForWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandAnswerToRecorder)->Unit(benchmark::kMicrosecond);

// A turn that wrote its answer itself, for comparison.
void BM_TurnWritingOnItsOwnThread(benchmark::State& state)
{
    QTemporaryDir dir;
    progress::HistoryDatabase db(dir.filePath(QStringLiteral("history.sqlite")));
    db.startRun({QDateTime::currentDateTime(), drill::Chapter::AllNotes, 4});
    drill::MersenneRandom random(7);
    for (auto _ : state)
        db.recordAnswer(answerTo(turn(random)));
}
BENCHMARK(BM_TurnWritingOnItsOwnThread)->Unit(benchmark::kMicrosecond);

// One answer's own transaction.
void BM_RecordAnswer(benchmark::State& state)
{
    QTemporaryDir dir;
    progress::HistoryDatabase db(dir.filePath(QStringLiteral("history.sqlite")));
    db.startRun({QDateTime::currentDateTime(), drill::Chapter::AllNotes, 4});
    const progress::AnswerRecord answer = answerTo({drill::PictureStyle::SharpsLowSplit, 60});
    for (auto _ : state)
        db.recordAnswer(answer);
}
BENCHMARK(BM_RecordAnswer)->Unit(benchmark::kMicrosecond);

// 100,000 answers of a learner over sixty days, written once per process.
QString longHistory()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        progress::HistoryDatabase db(file);
        testing::writeRealisticHistory(db, {60, 100000, 3, QDateTime::currentDateTime()});
        return file;
    }();
    return path;
}

// Opening the window reads the history, builds the heat map, the ten
// pictures and the chart, and paints once.
void BM_OpenProgressWindow100k(benchmark::State& state)
{
    const QString path = longHistory();
    progress::QtChartViews charts;
    for (auto _ : state) {
        progress::ProgressWindow window(path, &charts);
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_OpenProgressWindow100k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Its parts: the per-note statistics and the runs.
void BM_NoteStats100k(benchmark::State& state)
{
    progress::HistoryQueries queries(longHistory());
    progress::HistoryFilter filter;
    filter.period = progress::Period::Month;
    for (auto _ : state)
        benchmark::DoNotOptimize(queries.noteStats(filter));
}
BENCHMARK(BM_NoteStats100k)->Unit(benchmark::kMillisecond);

void BM_Runs100k(benchmark::State& state)
{
    progress::HistoryQueries queries(longHistory());
    progress::HistoryFilter filter;
    filter.period = progress::Period::Month;
    for (auto _ : state)
        benchmark::DoNotOptimize(queries.runs(filter));
}
BENCHMARK(BM_Runs100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
