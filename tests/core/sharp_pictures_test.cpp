/*
 * Checks how pictures are picked from the embedded resources and which drawing is used for a given
 * screen density. Expected images are read straight from their resource paths, then compared with
 * what the loader returns for the current picture language. A loaded picture is next handed to the
 * density step, which swaps in a 2x drawing or gives the same image back. The last test paints
 * onto an in-memory screen and compares its pixels.
 */
#include "core/Error.h"
#include "core/Resources.h"
#include "core/SharpPictures.h"

#include <QPainter>
#include <gtest/gtest.h>

using notara::loadImageResource;
using notara::sharpPicture;

namespace {

// A wrong path records a failure but does not stop the test, which carries on with a null image.
// The fixed pixel format lets images stored in different formats be compared.
QImage embedded(const char* path)
{
    QImage image(QString::fromLatin1(path));
    EXPECT_FALSE(image.isNull()) << path;
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

// The picture language is process-wide; every test leaves it as it found it.
class PictureLanguage {
public:
    explicit PictureLanguage(const QString& language) { notara::setPictureLanguage(language); }
    // Resets to the empty language, not to the one set before, so these guards should not be
    // nested.
    ~PictureLanguage() { notara::setPictureLanguage({}); }
};

} // namespace

TEST(PictureResources, TheLanguageVariantIsPreferredWhereOneIsDrawn)
{
    const struct {
        const char* language;
        const char* type;
        const char* name;
        const char* expected;
    } cases[] = {
        {"", "UI", "STARTSKIN_NORMAL", ":/UI/STARTSKIN_NORMAL"},
        {"en", "UI", "STARTSKIN_NORMAL", ":/UI/en/STARTSKIN_NORMAL"},
        {"en", "UI", "startskin_normal", ":/UI/en/STARTSKIN_NORMAL"},
        {"en", "JPGFILE", "START", ":/JPGFILE/en/START"},
        // No words, no English drawing: the one picture serves both.
        {"en", "UI", "RIGHT_NORMAL", ":/UI/RIGHT_NORMAL"},
        {"en", "JPGFILE", "YINFU136", ":/JPGFILE/YINFU136"},
        {"en", "PNGFILE", "W0", ":/PNGFILE/W0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(QLatin1String(c.language), QLatin1String(c.type), QLatin1String(c.name)).toStdString());
        // Must be set before the load below, and lasts until the end of the pass, so each case
        // starts from the empty language.
        const PictureLanguage language(QLatin1String(c.language));
        EXPECT_EQ(argb(loadImageResource(QLatin1String(c.type), QLatin1String(c.name))), embedded(c.expected));
    }
    const PictureLanguage language(QStringLiteral("en"));
    // The variant can't be reached by putting its folder in the name, even while that language is
    // set.
    EXPECT_THROW(loadImageResource(QStringLiteral("UI"), QStringLiteral("en/STARTSKIN_NORMAL")), notara::ResourceNotFound);
    EXPECT_THROW(loadImageResource(QStringLiteral("UI"), QStringLiteral("NO_SUCH_PICTURE")), notara::ResourceNotFound);
}

TEST(SharpPictures, A2xDrawingStandsInOnDenseScreensOnly)
{
    const QImage picture = loadImageResource(QStringLiteral("JPGFILE"), QStringLiteral("YINFU136"));
    const QImage sharp2x = embedded(":/JPGFILE/YINFU136@2x");
    const struct {
        qreal ratio;
        bool sharp;
    } cases[] = {{0.5, false}, {1.0, false}, {1.25, true}, {1.5, true}, {2.0, true}, {3.0, true}};
    // Any ratio above 1 takes the 2x drawing: 1.25 already does, and 3.0 still gets an image
    // marked 2.0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const QImage drawn = sharpPicture(picture, c.ratio);
        if (c.sharp) {
            EXPECT_EQ(argb(drawn), sharp2x);
            EXPECT_EQ(drawn.devicePixelRatio(), 2.0);
            EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(picture.size()));
        } else {
            // Equal cache keys mean the same shared image data, a stricter check than equal
            // pixels.
            EXPECT_EQ(drawn.cacheKey(), picture.cacheKey());
        }
    }
}

TEST(SharpPictures, APictureNotLoadedOrChangedSinceIsDrawnAsItIs)
{
    QImage own(40, 20, QImage::Format_ARGB32);
    own.fill(Qt::red);
    EXPECT_EQ(sharpPicture(own, 2.0).cacheKey(), own.cacheKey());

    // A derived picture says it no longer is the loaded one.
    QImage darkened = loadImageResource(QStringLiteral("UI"), QStringLiteral("STARTSKIN_NORMAL"));
    darkened.setText(QLatin1String(notara::PictureSourceKey), QString());
    // The size is enough to tell here, since a 2x drawing would have more pixels each way.
    EXPECT_EQ(sharpPicture(darkened, 2.0).size(), darkened.size());

    EXPECT_TRUE(sharpPicture(QImage(), 2.0).isNull());
}

TEST(SharpPictures, TheEnglishDrawingHasItsOwn2x)
{
    const PictureLanguage language(QStringLiteral("en"));
    const QImage picture = loadImageResource(QStringLiteral("UI"), QStringLiteral("STARTSKIN_NORMAL"));
    EXPECT_EQ(argb(sharpPicture(picture, 2.0)), embedded(":/UI/en/STARTSKIN_NORMAL@2x"));
}

// What a 200% screen shows is the 2x drawing pixel for pixel, placed at the
// picture's 1x position; at 100% the picture itself. Compared as the screen
// holds them, premultiplied: turning them back is rounded differently by
// Qt's code for each kind of CPU (one step off in a few pixels on AVX-512).
TEST(SharpPictures, DrawingPlacesThePictureAtItsLogicalSize)
{
    const QImage picture = loadImageResource(QStringLiteral("UI"), QStringLiteral("RIGHT_NORMAL"));
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize logical = picture.size() + QSize(10, 10);
        QImage screen(logical * ratio, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter starts, so that it works in logical units: at ratio 2 one unit
        // covers two pixels.
        screen.setDevicePixelRatio(ratio);
        screen.fill(Qt::transparent);
        {
            // The inner block ends the painter before the screen's pixels are read.
            QPainter painter(&screen);
            notara::drawPicture(painter, QPointF(10, 10), picture);
        }
        const QImage expected = (ratio == 1.0 ? argb(picture) : embedded(":/UI/RIGHT_NORMAL@2x"))
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // In device pixels: at ratio 2 the picture starts at (20, 20), and the expected image
        // already has its doubled size.
        const QRect placed(QPoint(10, 10) * ratio, expected.size());
        EXPECT_EQ(screen.copy(placed), expected);
        EXPECT_EQ(argb(screen.copy(0, 0, int(10 * ratio), int(10 * ratio))).pixel(0, 0), 0u);
    }
}
