// The library draws the single-note pictures the program embeds: a few of
// them, drawn again, match the committed JPEGs up to JPEG's own error.
#include "engraving/StaffPicture.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace notara::engraving {
namespace {

struct PictureCase {
    int stored;   // the picture's number: 100 times its style plus the note
    Clef clef;
    Spelling spelling;
};

void PrintTo(const PictureCase& c, std::ostream* out)
{
    *out << "picture " << c.stored;
}

class StaffPictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(StaffPictureTest, MatchesTheCommittedPicture)
{
    const PictureCase& c = GetParam();
    const int note = c.stored % 100;
    for (const int scale : {1, 2}) {
        const QString name = QStringLiteral(":/JPGFILE/YINFU%1%2").arg(c.stored).arg(scale == 2 ? "@2x" : "");
        const QImage committed = QImage(name).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(committed.isNull()) << qPrintable(name);
        const QImage drawn = staffPicture(note, c.clef, c.spelling, scale);
        ASSERT_EQ(drawn.size(), committed.size()) << qPrintable(name);

        long long total = 0;
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            const uchar* a = drawn.constScanLine(y);
            const uchar* b = committed.constScanLine(y);
            for (int x = 0; x < drawn.width(); ++x) {
                const int difference = std::abs(int(a[x]) - int(b[x]));
                total += difference;
                worst = std::max(worst, difference);
            }
        }
        const double mean = double(total) / (drawn.width() * drawn.height());
        // A head or sign a step off differs by far more than JPEG's ringing.
        EXPECT_LT(mean, 0.5) << qPrintable(name);
        EXPECT_LT(worst, 40) << qPrintable(name);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, StaffPictureTest, testing::Values(
    PictureCase{136, Clef::Bass, Spelling::Sharps},      // C2, two ledger lines below
    PictureCase{170, Clef::Treble, Spelling::Sharps},    // A♯4, the stem turned by its key
    PictureCase{261, Clef::Treble, Spelling::Flats},     // D♭4 on middle C's ledger line
    PictureCase{366, Clef::Bass, Spelling::Sharps},      // F♯4 high in the bass clef
    PictureCase{496, Clef::Treble, Spelling::Flats}));   // C7, the narrower picture

} // namespace
} // namespace notara::engraving
