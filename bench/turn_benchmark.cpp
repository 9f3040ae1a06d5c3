// One turn of the drill: the advance that picks the next note, decodes and
// shows its staff and name pictures and relabels the counts. The baseline is
// the decode of one note picture, the smallest unit of that work.
#include "app/MainWindow.h"
#include "drill/NotePictures.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_DecodeOneNotePicture(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(notara::drill::loadNotePicture(QStringLiteral("yinfu360")));
}
BENCHMARK(BM_DecodeOneNotePicture)->Unit(benchmark::kMicrosecond);

void BM_OneTurn(benchmark::State& state)
{
    notara::testing::FakePlatform fake;
    fake.midi.outputs = {"Synth"};
    notara::app::MainWindow form(fake.platform);
    form.practiceRun().start();
    for (auto _ : state) {
        form.practiceRun().onAdvance();
        if (!form.practiceRun().isRunning()) {
            state.PauseTiming();
            form.practiceRun().start();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_OneTurn)->Unit(benchmark::kMicrosecond);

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
