// Picture buttons and picture boxes on a screen of twice the density: drawn
// at their 1x size from the 2x drawing, the darkened disabled look included.
#include "core/SharpPictures.h"
#include "widgets/PictureBox.h"
#include "widgets/PictureButton.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace notara;

namespace {

// Read before the application starts, so every window of this test stands
// on a 2x screen.
const bool DenseScreen = [] { return qputenv("QT_SCALE_FACTOR", "2"); }();

constexpr QSize PictureSize(10, 6);

QRgb halved(QRgb pixel) { return qRgba(qRed(pixel) / 2, qGreen(pixel) / 2, qBlue(pixel) / 2, qAlpha(pixel)); }

// A picture as the loader hands it out: tagged with its file, the 2x drawing
// beside it. The 2x drawing is a checkerboard, which no scaling of the plain
// 1x picture could give.
struct TaggedPicture {
    TaggedPicture()
    {
        picture = QImage(PictureSize, QImage::Format_ARGB32);
        picture.fill(QColor(200, 100, 40));
        sharp = QImage(PictureSize * 2, QImage::Format_ARGB32);
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x)
                sharp.setPixel(x, y, (x + y) % 2 ? qRgb(240, 20, 0) : qRgb(0, 60, 220));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        picture.save(path, "PNG");
        sharp.save(path + QStringLiteral("@2x"), "PNG");
        picture.setText(QLatin1String(PictureSourceKey), path);
    }

    QTemporaryDir dir;
    QImage picture;
    QImage sharp;
};

struct DenseCase {
    const char* name;
    std::function<QWidget*(QWidget& parent, const QImage& picture)> make;
    bool darkened;
};

void PrintTo(const DenseCase& c, std::ostream* os) { *os << c.name; }

class DensePicture : public ::testing::TestWithParam<DenseCase> {};

TEST_P(DensePicture, DrawnFromTheTwoTimesDrawing)
{
    ASSERT_TRUE(DenseScreen);
    const DenseCase& c = GetParam();
    TaggedPicture tagged;
    QWidget parent;
    QWidget* control = c.make(parent, tagged.picture);
    control->setGeometry(QRect(QPoint(0, 0), PictureSize));
    ASSERT_EQ(control->devicePixelRatioF(), 2.0);

    const QImage shot = control->grab().toImage();
    ASSERT_EQ(shot.size(), tagged.sharp.size());
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb expected = tagged.sharp.pixel(x, y);
            ASSERT_EQ(shot.pixel(x, y), c.darkened ? halved(expected) : expected) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sharp, DensePicture,
    ::testing::Values(
        DenseCase{"PictureBox",
                  [](QWidget& parent, const QImage& picture) {
                      auto* box = new widgets::PictureBox(&parent);
                      box->setPicture(picture);
                      return box;
                  },
                  false},
        DenseCase{"ButtonAtRest",
                  [](QWidget& parent, const QImage& picture) {
                      auto* button = new widgets::PictureButton(&parent);
                      button->setButtonStyle(widgets::ButtonStyle::Flat);
                      button->setImageNormal(picture);
                      return button;
                  },
                  false},
        DenseCase{"DisabledButton",
                  [](QWidget& parent, const QImage& picture) {
                      auto* button = new widgets::PictureButton(&parent);
                      button->setButtonStyle(widgets::ButtonStyle::Flat);
                      button->setImageNormal(picture);
                      button->setEnabled(false);
                      return button;
                  },
                  true}),
    [](const ::testing::TestParamInfo<DenseCase>& info) { return std::string(info.param.name); });

TEST(DensePicture, TheDarkenedCopyIsNotTakenForTheLoadedPicture)
{
    TaggedPicture tagged;
    widgets::PictureButton button;
    button.setImageNormal(tagged.picture);
    const QImage disabled = button.disabledImage();
    EXPECT_TRUE(disabled.text(QLatin1String(PictureSourceKey)).isEmpty());
    // Drawn as it is, 1x, on the dense screen.
    EXPECT_EQ(sharpPicture(disabled, 2.0).size(), PictureSize);
    EXPECT_EQ(sharpPicture(tagged.picture, 2.0).size(), PictureSize * 2);
}

} // namespace
