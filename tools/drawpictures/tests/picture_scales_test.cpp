// The committed pictures as the program finds them: each at twice the size
// beside it, drawn again rather than blown up, and the ones with words in
// English beside the Chinese ones.
#include <QDirIterator>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QString twice(const QString& path)
{
    return path + QStringLiteral("@2x");
}

// Mean difference per channel, 0 to 255, of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                + std::abs(qBlue(p[col]) - qBlue(q[col])) + std::abs(qAlpha(p[col]) - qAlpha(q[col]));
    }
    return sum / (4.0 * x.width() * x.height());
}

// How much the grey level changes from pixel to pixel: high where edges are crisp.
double edgeEnergy(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto level = [&](int col, int row) {
        const QRgb c = grey.pixel(col, row);
        return qGray(c) * qAlpha(c) / 255.0;
    };
    double sum = 0;
    for (int row = 0; row + 1 < grey.height(); ++row)
        for (int col = 0; col + 1 < grey.width(); ++col)
            sum += std::abs(level(col + 1, row) - level(col, row)) + std::abs(level(col, row + 1) - level(col, row));
    return sum;
}

QStringList onesAt(const QString& dir)
{
    QStringList paths;
    QDirIterator it(dir, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral("@2x")))
            paths << path;
    }
    paths.sort();
    return paths;
}

TEST(PictureScales, EveryPictureHasOneTwiceItsSize)
{
    for (const char* dir : {":/JPGFILE", ":/UI", ":/PNGFILE", ":/JPGFILE/en", ":/UI/en"}) {
        SCOPED_TRACE(dir);
        const QStringList ones = onesAt(QString::fromLatin1(dir));
        ASSERT_FALSE(ones.isEmpty());
        QSet<QString> expected;
        for (const QString& path : ones) {
            SCOPED_TRACE(path.toStdString());
            const QImage one(path);
            const QImage two(twice(path));
            ASSERT_FALSE(one.isNull());
            ASSERT_FALSE(two.isNull());
            EXPECT_EQ(two.size(), one.size() * 2);
            expected << twice(path);
        }
        // Every picture at twice the size stands beside one at its own size,
        // and none is taken a second time under another name.
        QSet<QString> found;
        QDirIterator it(QString::fromLatin1(dir), QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QStringLiteral("@2x")))
                found << path;
        }
        EXPECT_EQ(found, expected);
    }
}

TEST(PictureScales, TwiceTheSizeIsTheSamePictureDrawnAgain)
{
    // `other` is another picture of the same kind: the larger picture, brought
    // down, lies much closer to its own than the other one does. Where letters
    // or fine shapes are `drawn` at twice the size, it is sharper than the
    // smaller picture enlarged either smoothly or pixel by pixel.
    struct Case {
        const char* name;
        const char* other;
        bool drawn;
    };
    const Case cases[] = {
        {":/JPGFILE/YINFU136", ":/JPGFILE/YINFU137", false},
        {":/JPGFILE/YINFU537", ":/JPGFILE/YINFU539", false},
        {":/JPGFILE/START", ":/JPGFILE/STOP", true},
        {":/JPGFILE/STOP", ":/JPGFILE/START", true},
        {":/JPGFILE/en/START", ":/JPGFILE/START", true},
        {":/UI/BACKGROUND", nullptr, true},
        {":/UI/STARTSKIN_NORMAL", ":/UI/STOPSKIN_NORMAL", true},
        {":/UI/HIDENICK_DOWN", ":/UI/STARTSKIN_DOWN", true},
        {":/UI/en/SHOWNICK_OVER", ":/UI/en/STOPSKIN_OVER", true},
        {":/UI/RIGHT_NORMAL", ":/UI/WRONG_NORMAL", false},
        {":/UI/LOGO", ":/UI/RIGHT_NORMAL", false},
        {":/PNGFILE/W0", ":/PNGFILE/WD0", false},
        {":/PNGFILE/BD2", ":/PNGFILE/B2", true},
        {":/PNGFILE/NICK1", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage one(QString::fromLatin1(c.name));
        const QImage two(twice(QString::fromLatin1(c.name)));
        ASSERT_FALSE(one.isNull());
        ASSERT_FALSE(two.isNull());
        const QImage down = two.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double own = meanDifference(down, one);
        EXPECT_LT(own, 8.0);
        if (c.other) {
            const QImage other = QImage(QString::fromLatin1(c.other)).scaled(one.size());
            EXPECT_LT(own, meanDifference(other, one) / 2);
        }
        if (c.drawn) {
            const double smooth = edgeEnergy(one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            const double blocky = edgeEnergy(one.scaled(two.size()));
            EXPECT_GT(edgeEnergy(two), 1.05 * std::max(smooth, blocky));
        }
    }
}

TEST(PictureScales, EnglishPicturesMatchTheChineseOnesInSizeButNotInWords)
{
    QStringList names{QStringLiteral(":/JPGFILE/%1START")};
    for (const char* button : {"STARTSKIN", "STOPSKIN", "SHOWNICK", "HIDENICK"})
        for (const char* look : {"_NORMAL", "_OVER", "_DOWN"})
            names << QStringLiteral(":/UI/%1") + QLatin1String(button) + QLatin1String(look);
    for (const QString& name : names) {
        for (const QString& scale : {QString(), QStringLiteral("@2x")}) {
            const QString chinese = name.arg(QString()) + scale;
            const QString english = name.arg(QStringLiteral("en/")) + scale;
            SCOPED_TRACE(english.toStdString());
            const QImage zh(chinese);
            const QImage en(english);
            ASSERT_FALSE(en.isNull());
            EXPECT_EQ(en.size(), zh.size());
            EXPECT_GT(meanDifference(en, zh), 1.0) << "the words are drawn anew";
        }
    }
}

} // namespace
