// Reads every embedded note picture back and measures what a learner sees:
// the clef, where the head sits, the stem, ledger lines, the sign, and for the
// numbered-notation names the digits and octave dots.
#include "core/Error.h"
#include "drill/NotePictures.h"
#include "core/Pitch.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace notara;
using namespace notara::drill;

namespace {

constexpr int StaffLines[] = {92, 108, 124, 140, 156};
constexpr int StemX = 156;

bool isDark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// Staff and ledger lines all lie on rows 12 + 16k; measurements of heads and
// signs skip those rows so that a line through them does not count.
bool isLineRow(int y)
{
    return y % 16 == 12;
}

int darkCount(const QImage& image, int x0, int x1, int y0, int y1, bool skipLineRows = false)
{
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        if (skipLineRows && isLineRow(y))
            continue;
        for (int x = x0; x <= x1; ++x)
            count += isDark(image, x, y);
    }
    return count;
}

struct Blob {
    int left, top, right, bottom;
};

// Connected groups of dark pixels (eight neighbours) inside a rectangle.
std::vector<Blob> blobs(const QImage& image, int x0, int x1, int y0, int y1)
{
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<char> seen(size_t(w) * h, 0);
    std::vector<Blob> found;
    std::vector<std::pair<int, int>> stack;
    for (int sy = y0; sy <= y1; ++sy) {
        for (int sx = x0; sx <= x1; ++sx) {
            if (seen[size_t(sy - y0) * w + (sx - x0)] || !isDark(image, sx, sy))
                continue;
            Blob blob{sx, sy, sx, sy};
            stack.push_back({sx, sy});
            seen[size_t(sy - y0) * w + (sx - x0)] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                blob = {std::min(blob.left, x), std::min(blob.top, y), std::max(blob.right, x),
                        std::max(blob.bottom, y)};
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < x0 || nx > x1 || ny < y0 || ny > y1)
                            continue;
                        char& mark = seen[size_t(ny - y0) * w + (nx - x0)];
                        if (!mark && isDark(image, nx, ny)) {
                            mark = 1;
                            stack.push_back({nx, ny});
                        }
                    }
                }
            }
            found.push_back(blob);
        }
    }
    return found;
}

// The note's written name in the spelling of the picture's style.
QString spelledName(const NotePicture& picture)
{
    static const std::array<const char*, 12> sharps{"C", "C#", "D", "D#", "E", "F",
                                                    "F#", "G", "G#", "A", "A#", "B"};
    static const std::array<const char*, 12> flats{"C", "Db", "D", "Eb", "E", "F",
                                                   "Gb", "G", "Ab", "A", "Bb", "B"};
    const bool sharpStyle = picture.spelling() == Spelling::Sharps;
    return QString::fromLatin1((sharpStyle ? sharps : flats)[picture.note % 12]);
}

// Centre row of the head: eight pixels per diatonic step above the bottom
// line, which is E4 in the treble clef and G2 in the bass clef.
int expectedHeadRow(const NotePicture& picture)
{
    // The letter of the name, C = 0 to B = 6, as the picture's style spells it.
    static constexpr std::array<int, 12> sharpLetters{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    static constexpr std::array<int, 12> flatLetters{0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
    const int note = picture.note;
    const int letter = (picture.spelling() == Spelling::Sharps ? sharpLetters : flatLetters)[note % 12];
    const int step = (note / 12 - 1) * 7 + letter;
    const int bottomStep = picture.clef() == Clef::Treble ? 4 * 7 + 2 : 2 * 7 + 4;
    return 156 - 8 * (step - bottomStep);
}

bool expectStemDown(const NotePicture& picture)
{
    return picture.note >= (picture.clef() == Clef::Treble ? 70 : 49);
}

int expectedWidth(int note)
{
    return note >= 90 ? 248 : 250;
}

void checkStaffPicture(const QImage& image, const NotePicture& picture)
{
    const int width = image.width();
    for (const int y : StaffLines) {
        EXPECT_GE(darkCount(image, 0, width - 1, y, y), width * 97 / 100) << "staff line at y " << y;
        EXPECT_LT(darkCount(image, 0, width - 1, y + 8, y + 8), width / 2) << "space below y " << y;
    }

    // The treble clef reaches well above and below the staff; the bass clef
    // stays inside it.
    const int clefAbove = darkCount(image, 22, 63, 0, 87);
    const int clefBelow = darkCount(image, 22, 63, 161, 249);
    if (picture.clef() == Clef::Treble) {
        EXPECT_GT(clefAbove, 20) << "treble clef top";
        EXPECT_GT(clefBelow, 20) << "treble clef tail";
    } else {
        EXPECT_EQ(clefAbove, 0) << "bass clef only";
        EXPECT_EQ(clefBelow, 0) << "bass clef only";
        EXPECT_GT(darkCount(image, 20, 65, 94, 146, true), 200) << "bass clef present";
    }

    // The head: the ink beside the stem on the side the stem direction puts it.
    const int headRow = expectedHeadRow(picture);
    const bool down = expectStemDown(picture);
    const int x0 = down ? StemX + 2 : StemX - 19;
    const int x1 = x0 + 17;
    long sumY = 0;
    int count = 0, top = 250, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (isLineRow(y))
            continue;
        for (int x = x0; x <= x1; ++x) {
            if (isDark(image, x, y)) {
                sumY += y;
                ++count;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(count, 80) << "no head beside the stem";
    EXPECT_NEAR(double(sumY) / count, headRow, 2.0) << "head centre";
    EXPECT_LE(bottom - top, 16) << "head too tall or ink elsewhere";

    // The stem: a dark column on its own side of the head, nothing on the other.
    const int stemFrom = down ? headRow + 4 : headRow - 40;
    const int stemTo = down ? headRow + 44 : headRow - 4;
    EXPECT_EQ(darkCount(image, StemX, StemX, stemFrom, stemTo), stemTo - stemFrom + 1) << "stem";
    const int otherFrom = down ? headRow - 40 : headRow + 12;
    const int otherTo = down ? headRow - 12 : headRow + 40;
    EXPECT_EQ(darkCount(image, StemX, StemX, otherFrom, otherTo, true), 0) << "stem on the wrong side";

    // Ledger lines: drawn where the head lies on or beyond them, visible past
    // both ends of the head.
    const int headX = down ? StemX + 10 : StemX - 10;
    for (const int y : {172, 188, 204, 76, 60, 44, 28, 12}) {
        const bool wanted = y > 156 ? headRow >= y : headRow <= y;
        const int ends = darkCount(image, headX - 18, headX - 13, y, y) + darkCount(image, headX + 13, headX + 18, y, y);
        EXPECT_EQ(ends >= 10, wanted) << "ledger line at y " << y;
    }

    // The sign left of the head: present exactly for accidentals; a sharp
    // hangs well below the head's line, a flat's bowl ends just under it.
    const bool accidental = !isNatural(picture.note);
    const int signInk = darkCount(image, 105, 132, headRow - 12, headRow + 12, true);
    EXPECT_EQ(signInk > 15, accidental) << "sign ink " << signInk;
    if (accidental) {
        const int tail = darkCount(image, 105, 132, headRow + 13, headRow + 19, true);
        if (spelledName(picture).endsWith(QLatin1Char('#'))) {
            EXPECT_GT(tail, 4) << "sharp";
        } else {
            EXPECT_EQ(tail, 0) << "flat";
        }
    }
}

void checkNamePicture(const QImage& image, int note)
{
    const int width = image.width();
    EXPECT_GE(darkCount(image, 0, width - 1, 0, 0), width - 2) << "frame top";
    EXPECT_GE(darkCount(image, 0, width - 1, 249, 249), width - 2) << "frame bottom";
    EXPECT_GE(darkCount(image, 0, 0, 0, 249), 248) << "frame left";
    EXPECT_EQ(darkCount(image, width - 1, width - 1, 2, 247) >= 240, width == 250) << "frame right";

    // One digit for a natural; sign, digit, sign, digit for an accidental.
    const std::vector<Blob> marks = blobs(image, 2, width - 3, 81, 164);
    const bool natural = isNatural(note);
    ASSERT_EQ(marks.size(), natural ? 1u : 4u) << "marks beside the staff row";
    if (natural) {
        const Blob& digit = marks.front();
        EXPECT_NEAR(digit.top, 88, 2);
        EXPECT_NEAR(digit.bottom, 157, 2);
        EXPECT_NEAR((digit.left + digit.right) / 2.0, 125, 4) << "digit centred";
    }

    const int group = octaveGroup(note);
    const size_t below = size_t(std::max(0, 5 - group));
    const size_t above = size_t(std::max(0, group - 5));
    const int mid = width / 2;
    // Dots over or under each digit: the left and right names of an
    // accidental carry one set each.
    for (const auto& [x0, x1] : natural ? std::vector<std::pair<int, int>>{{2, width - 3}}
                                        : std::vector<std::pair<int, int>>{{2, mid}, {mid + 1, width - 3}}) {
        SCOPED_TRACE(testing::Message() << "digit in x " << x0 << ".." << x1);
        const std::vector<Blob> low = blobs(image, x0, x1, 165, 247);
        const std::vector<Blob> high = blobs(image, x0, x1, 2, 80);
        ASSERT_EQ(low.size(), below) << "dots below";
        ASSERT_EQ(high.size(), above) << "dots above";
        for (const Blob& dot : low)
            EXPECT_LE(dot.right - dot.left, 8) << "dot size";
        if (below == 2) {
            EXPECT_NEAR(std::max(low[0].bottom, low[1].bottom), 195, 1.5) << "lowest dot";
        }
        if (above == 3) {
            EXPECT_NEAR(std::min({high[0].top, high[1].top, high[2].top}), 38.5, 1.5) << "highest dot";
        }
    }
}

// A staff picture, or without one the note's numbered-notation picture.
struct CataloguePicture {
    std::optional<NotePicture> staff;
    int note = 0;
    QString resourceName() const { return staff ? pictureResourceName(*staff) : namePictureResourceName(note); }
};

std::vector<CataloguePicture> allPictures()
{
    std::vector<CataloguePicture> pictures;
    for (int style = 0; style < PictureStyleCount; ++style)
        for (int note = LowestNote; note <= HighestNote; ++note)
            pictures.push_back({NotePicture{static_cast<PictureStyle>(style), note}, note});
    for (int note = LowestNote; note <= HighestNote; ++note)
        pictures.push_back({std::nullopt, note});
    return pictures;
}

class NotePictureFile : public testing::TestWithParam<CataloguePicture> {};

TEST_P(NotePictureFile, ShowsTheNoteAsDrawn)
{
    const CataloguePicture& picture = GetParam();
    SCOPED_TRACE(testing::Message() << picture.resourceName().toStdString() << " ("
                                    << (picture.staff ? spelledName(*picture.staff).toStdString() : "name") << ")");
    const QImage image = loadNotePicture(picture.resourceName());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), expectedWidth(picture.note));
    EXPECT_EQ(image.height(), 250);
    EXPECT_TRUE(image.isGrayscale());
    if (picture.staff)
        checkStaffPicture(image, *picture.staff);
    else
        checkNamePicture(image, picture.note);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, NotePictureFile, testing::ValuesIn(allPictures()),
                         [](const testing::TestParamInfo<CataloguePicture>& info) {
                             return info.param.resourceName().toStdString();
                         });

TEST(NotePictureLookup, IgnoresCase)
{
    for (const char* name : {"yinfu160", "YINFU160", "YinFu536"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadNotePicture(QString::fromLatin1(name)).isNull());
    }
}

TEST(NotePictureLookup, RefusesNamesOutsideTheCatalogue)
{
    for (const char* name : {"yinfu97", "yinfu135", "yinfu197", "yinfu0136", "yinfu636", "../UI/LOGO", ""}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(loadNotePicture(QString::fromLatin1(name)), notara::ResourceNotFound);
    }
}

TEST(NotePictureLookup, StartAndStopCardsAreInColour)
{
    for (const char* name : {"START", "stop"}) {
        SCOPED_TRACE(name);
        const QImage card = loadNotePicture(QString::fromLatin1(name));
        EXPECT_EQ(card.size(), QSize(250, 250));
        EXPECT_FALSE(card.isGrayscale());
    }
}

} // namespace
