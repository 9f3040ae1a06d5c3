// The embedded key skins, the key-name strips and the window pictures: sizes
// the layout relies on, transparency, and what the key-name strips show.
#include "core/Error.h"
#include "core/Resources.h"
#include "keyboard/KeySkin.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Turns a missing resource into a test failure that names it, and returns a null image. The
// failure doesn't stop the caller, so each caller must check for null before reading pixels.
QImage load(const QString& type, const QString& name)
{
    try {
        return notara::loadImageResource(type, name);
    } catch (const notara::ResourceNotFound&) {
        ADD_FAILURE() << type.toStdString() << " " << name.toStdString() << " is not embedded";
        return {};
    }
}

struct Picture {
    const char* name;
    int width, height;
};

// Names are asked for in mixed letter case on purpose.
const Picture kKeySkins[] = {
    {"w0", 32, 132},   {"W1", 28, 116},   {"w2", 22, 91},
    {"Wd0", 32, 132},  {"wd1", 28, 116},  {"WD2", 22, 91},
    {"b0", 26, 79},    {"B1", 22, 67},    {"b2", 16, 49},
    {"bd0", 26, 79},   {"Bd1", 22, 67},   {"BD2", 16, 49},
    {"Nick0", 1152, 43}, {"nick1", 1008, 38}, {"NICK2", 792, 30},
};

// Indexed by size class, 0 to 2; the same numbers end the skin names.
const int kWhiteWidth[] = {32, 28, 22};
// Five octaves of seven white keys plus the top C, notes 36 to 96.
constexpr int kWhiteKeys = 36;

TEST(KeySkins, EveryKeySkinHasItsSizeAndTransparency)
{
    for (const Picture& skin : kKeySkins) {
        const QString name = QString::fromLatin1(skin.name);
        SCOPED_TRACE(skin.name);
        const QImage image = load(QStringLiteral("PNGFILE"), name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), skin.width);
        EXPECT_EQ(image.height(), skin.height);

        if (name.startsWith(QLatin1String("nick"), Qt::CaseInsensitive)) {
            // Drawn straight onto the window, so it carries no alpha channel.
            EXPECT_FALSE(image.hasAlphaChannel());
            // The last character of the name is the size class, so "nick1" picks width 28.
            const int sizeClass = name.right(1).toInt();
            // The strip must span the white keys exactly, or its digits would drift off them: 36
            // keys of 32 pixels make 1152.
            EXPECT_EQ(image.width(), kWhiteKeys * kWhiteWidth[sizeClass]);
            // The opacity checks below are for key pictures only.
            continue;
        }
        // Keys are opaque apart from their rounded front corners.
        EXPECT_TRUE(image.hasAlphaChannel());
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) >= 250;
        // Multiplied before dividing, to keep the integer share exact to a pixel: a 32 by 132 key
        // has 4224 pixels and needs 4012 opaque ones.
        EXPECT_GE(opaque, image.width() * image.height() * 95 / 100);
    }
}

// The skin a size class draws the keys from: its sizes come from its own
// pictures, and each key picks the pictures of its colour.
TEST(KeySkins, ASizeClassSkinHoldsItsFivePictures)
{
    using notara::keyboard::KeySkin;
    const QSize white[] = {{32, 132}, {28, 116}, {22, 91}};
    const QSize black[] = {{26, 79}, {22, 67}, {16, 49}};
    for (int sizeClass = 0; sizeClass < 3; ++sizeClass) {
        SCOPED_TRACE(sizeClass);
        const KeySkin skin = KeySkin::forSizeClass(sizeClass);
        const auto sizes = skin.sizes();
        EXPECT_EQ(QSize(sizes.whiteWidth, sizes.whiteHeight), white[sizeClass]);
        EXPECT_EQ(QSize(sizes.blackWidth, sizes.blackHeight), black[sizeClass]);
        EXPECT_EQ(skin.names.width(), kWhiteKeys * kWhiteWidth[sizeClass]);
        EXPECT_EQ(skin.whitePressed.size(), white[sizeClass]);
        EXPECT_EQ(skin.blackPressed.size(), black[sizeClass]);
        // Rest and pressed pictures have equal sizes, so only comparing their contents shows that
        // one wasn't loaded in place of the other.
        EXPECT_NE(skin.whiteRest, skin.whitePressed);
        EXPECT_NE(skin.blackRest, skin.blackPressed);
        // Addresses are compared, not contents: rest and pressed must return references to the
        // skin's own images, chosen by the note's colour.
        for (int note : {36, 60, 64, 71, 96}) {
            EXPECT_EQ(&skin.rest(note), &skin.whiteRest) << note;
            EXPECT_EQ(&skin.pressed(note), &skin.whitePressed) << note;
        }
        for (int note : {37, 61, 66, 70, 94}) {
            EXPECT_EQ(&skin.rest(note), &skin.blackRest) << note;
            EXPECT_EQ(&skin.pressed(note), &skin.blackPressed) << note;
        }
    }
    // Size classes end at 2, and asking for another throws instead of giving an empty skin.
    EXPECT_THROW(KeySkin::forSizeClass(3), notara::ResourceNotFound);
}

struct Blob {
    // In strip coordinates, not relative to the searched column.
    QRect box;
    int pixels = 0;
};

// Dark 8-connected blobs inside one column of the strip.
std::vector<Blob> inkBlobs(const QImage& image, int x0, int x1)
{
    const int w = x1 - x0, h = image.height();
    // One flag per pixel of the column, row by row, with x counted from x0.
    std::vector<char> seen(size_t(w) * h, 0);
    auto dark = [&](int x, int y) { return qGray(image.pixel(x0 + x, y)) < 128; };
    std::vector<Blob> blobs;
    for (int sy = 0; sy < h; ++sy) {
        for (int sx = 0; sx < w; ++sx) {
            // A pixel that is still unseen and dark starts a new blob; the fill below then claims
            // all pixels connected to it.
            if (seen[size_t(sy) * w + sx] || !dark(sx, sy))
                continue;
            Blob blob;
            std::vector<QPoint> stack{QPoint(sx, sy)};
            // Pixels are marked when pushed, not when popped. Otherwise several neighbours could
            // push the same one and it would be counted more than once.
            seen[size_t(sy) * w + sx] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++blob.pixels;
                // Uniting with a null rectangle gives the other one, so the first pixel sets the
                // box and later ones widen it.
                blob.box |= QRect(x0 + p.x(), p.y(), 1, 1);
                // Diagonals count as connected. The pixel itself is visited too, but it is already
                // marked and gets skipped.
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        // The bounds tests must come first, since the flag and pixel reads rely on
                        // them. They also stop the fill at the column's edge, so a neighbouring
                        // key's ink is never joined.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx] || !dark(nx, ny))
                            continue;
                        seen[size_t(ny) * w + nx] = 1;
                        stack.emplace_back(nx, ny);
                    }
                }
            }
            blobs.push_back(blob);
        }
    }
    return blobs;
}

// Octave dots per register of the keyboard: above the digit for high keys,
// below it for low ones.
struct Register {
    int firstNote, lastNote, dotsAbove, dotsBelow;
};
// The ranges meet without gaps or overlaps from 36 to 96, so each white key finds exactly one
// register. The last holds only the top C.
const Register kRegisters[] = {
    {36, 47, 0, 2}, {48, 59, 0, 1}, {60, 71, 0, 0},
    {72, 83, 1, 0}, {84, 95, 2, 0}, {96, 96, 3, 0},
};

// Index 0 is the lowest C, note 36. Index 9 is one octave and two white keys up: 36 + 12 + 4 = 52,
// an E.
int noteOfWhiteKey(int index)
{
    static const int steps[] = {0, 2, 4, 5, 7, 9, 11};
    return 36 + 12 * (index / 7) + steps[index % 7];
}

TEST(KeySkins, NickStripShowsDigitAndOctaveDotsOverEveryWhiteKey)
{
    for (int sizeClass = 0; sizeClass < 3; ++sizeClass) {
        const QImage strip = load(QStringLiteral("PNGFILE"), QStringLiteral("NICK%1").arg(sizeClass));
        ASSERT_FALSE(strip.isNull());
        const int ww = kWhiteWidth[sizeClass];
        for (int key = 0; key < kWhiteKeys; ++key) {
            const int note = noteOfWhiteKey(key);
            SCOPED_TRACE(QStringLiteral("class %1 note %2").arg(sizeClass).arg(note).toStdString());
            const int x0 = key * ww;
            std::vector<Blob> blobs = inkBlobs(strip, x0, x0 + ww);
            // Must stop here when nothing is found, because max_element would return the end
            // iterator and it is dereferenced below.
            ASSERT_FALSE(blobs.empty());

            // The digit is the biggest blob, centred in the key's middle third.
            auto digit = std::max_element(blobs.begin(), blobs.end(),
                [](const Blob& a, const Blob& b) { return a.pixels < b.pixels; });
            const QRect box = digit->box;
            // QRect's right edge is its last pixel, hence the added one: a box from 10 to 19 has
            // its centre at 15.
            const double centre = (box.left() + box.right() + 1) / 2.0;
            EXPECT_GE(centre, x0 + ww / 3.0);
            EXPECT_LE(centre, x0 + 2 * ww / 3.0);
            EXPECT_GE(box.height(), strip.height() / 4);

            int above = 0, below = 0, stray = 0;
            for (auto it = blobs.begin(); it != blobs.end(); ++it) {
                if (it == digit)
                    continue;
                // Rows grow downwards, so a dot is above when its last row is before the digit's
                // first. A blob sharing any row with the digit is stray, such as a digit broken in
                // two side by side.
                if (it->box.bottom() < box.top())
                    ++above;
                else if (it->box.top() > box.bottom())
                    ++below;
                else
                    ++stray;
            }
            const Register* reg = nullptr;
            for (const Register& r : kRegisters)
                if (note >= r.firstNote && note <= r.lastNote)
                    reg = &r;
            // Stops the test before the null pointer is read if a note falls outside the table.
            ASSERT_NE(reg, nullptr);
            EXPECT_EQ(above, reg->dotsAbove);
            EXPECT_EQ(below, reg->dotsBelow);
            EXPECT_EQ(stray, 0);
        }
    }
}

TEST(KeySkins, WindowPicturesAreEmbeddedWithTheirSizes)
{
    struct UiPicture {
        QString name;
        QSize size;
        bool alpha;
    };
    std::vector<UiPicture> pictures{
        {QStringLiteral("background"), {1156, 340}, false},
        {QStringLiteral("AppIcon"), {32, 32}, true},
        {QStringLiteral("LOGO"), {64, 64}, true},
    };
    const QStringList states{QStringLiteral("_NORMAL"), QStringLiteral("_OVER"), QStringLiteral("_DOWN")};
    // Four buttons in three states add twelve pictures, all of one size so that a state change
    // never shifts the button's outline.
    for (const QString& button : {QStringLiteral("STARTSKIN"), QStringLiteral("STOPSKIN"),
                                  QStringLiteral("SHOWNICK"), QStringLiteral("HIDENICK")})
        for (const QString& state : states)
            pictures.push_back({button + state, {100, 35}, true});
    // Two marks in three states add six more, which makes 21 pictures with the three listed above.
    for (const QString& mark : {QStringLiteral("RIGHT"), QStringLiteral("WRONG")})
        for (const QString& state : states)
            pictures.push_back({mark + state, {32, 32}, true});

    for (const UiPicture& picture : pictures) {
        SCOPED_TRACE(picture.name.toStdString());
        const QImage image = load(QStringLiteral("UI"), picture.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), picture.size.width());
        EXPECT_EQ(image.height(), picture.size.height());
        // Checked both ways: the background must have no alpha channel, and the other pictures
        // must have one.
        EXPECT_EQ(image.hasAlphaChannel(), picture.alpha);
    }
}

} // namespace
