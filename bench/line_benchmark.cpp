// A reading line's cost per frame: generating a line of twelve notes in a
// key and painting it on its staff at twice the density, and repainting it
// after a note is played; the baseline is drawing one note's staff picture,
// the same engraving on the smallest canvas.
#include "drill/RandomSource.h"
#include "drill/ReadingLine.h"
#include "engraving/StaffPainter.h"
#include "engraving/StaffPicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

using namespace notara;

// The line panel's staff on the widest window.
constexpr QSize ViewSize(808, 190);
constexpr qreal Ratio = 2;

QImage canvas()
{
    QImage image(ViewSize * Ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(Ratio);
    return image;
}

engraving::StaffLine staffLineOf(const drill::ReadingLine& reading, int played)
{
    engraving::StaffLine line;
    line.key = reading.key;
    line.staff = reading.staff;
    line.cursor = played;
    for (std::size_t i = 0; i < reading.notes.size(); ++i)
        line.notes.push_back({reading.notes[i].written, reading.notes[i].clef,
                              int(i) < played ? QColor(0x1b, 0x8f, 0x3f) : QColor(Qt::black), false});
    return line;
}

void paint(QImage& image, const engraving::StaffLine& line)
{
    image.fill(Qt::transparent);
    QPainter p(&image);
    engraving::paintStaffLine(p, QRectF(QPointF(), QSizeF(ViewSize)), line);
}

void BM_DrawStaffPicture(benchmark::State& state)
{
    engraving::staffPicture(60, Clef::Treble, Spelling::Sharps, 2); // loads the font once
    for (auto _ : state)
        benchmark::DoNotOptimize(engraving::staffPicture(63, Clef::Treble, Spelling::Flats, 2));
}
BENCHMARK(BM_DrawStaffPicture)->Unit(benchmark::kMicrosecond);

void BM_GenerateAndDrawLineOf12(benchmark::State& state)
{
    drill::MersenneRandom random(7);
    QImage image = canvas();
    const drill::LineRequest request{drill::Chapter::TrebleWithAccidentals, KeySignature(-7), 12, nullptr};
    paint(image, staffLineOf(drill::generateLine(request, random), 0));
    for (auto _ : state) {
        paint(image, staffLineOf(drill::generateLine(request, random), 0));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GenerateAndDrawLineOf12)->Unit(benchmark::kMicrosecond);

// What a played note costs: the whole line painted again with its colour.
void BM_RedrawAfterANote(benchmark::State& state)
{
    drill::MersenneRandom random(7);
    QImage image = canvas();
    const drill::ReadingLine reading =
        drill::generateLine({drill::Chapter::AllNotes, KeySignature(5), 12, nullptr}, random);
    int played = 0;
    for (auto _ : state) {
        paint(image, staffLineOf(reading, played));
        played = (played + 1) % 12;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RedrawAfterANote)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
