// Which key a real click on the piano reaches in each size class, and the
// window heights that hide and show the key-name strip.
#include "app/MainWindow.h"
#include "keyboard/KeyNameSlide.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::keyboard::KeyboardView;
using notara::keyboard::PianoKeyboard;
using notara::testing::FakePlatform;

namespace {

// The piano of a size class on an area as large as the window's client area.
struct PianoOnArea {
    explicit PianoOnArea(int sizeClass)
    {
        piano.loadSkin(sizeClass);
        area.resize(36 * piano.skin().sizes().whiteWidth, 600);
        piano.createKeys(&area);
        area.show();
        exposed = QTest::qWaitForWindowExposed(&area);
    }

    // Clicks at a point of the area through its window, so the platform
    // does the delivery, and returns the notes of the keys that were clicked.
    std::vector<int> clickAt(QPoint point)
    {
        QSignalSpy clicks(piano.view(), &KeyboardView::keyClicked);
        QTest::mouseMove(area.windowHandle(), point);
        QTest::mouseClick(area.windowHandle(), Qt::LeftButton, {}, point);
        std::vector<int> notes;
        for (const QList<QVariant>& click : clicks)
            notes.push_back(click.at(0).toInt());
        return notes;
    }

    notara::testing::FakeMidiBackend backend;
    notara::midi::MidiOutputPort output{backend};
    PianoKeyboard piano{output, {}};
    QWidget area;
    bool exposed = false;
};

} // namespace

struct HitCase {
    int sizeClass;
    QPoint point;
    int note;
};

class KeyHitTest : public ::testing::TestWithParam<HitCase> { };

TEST_P(KeyHitTest, RealClickReachesTheKeyInFront)
{
    const HitCase c = GetParam();
    PianoOnArea rig(c.sizeClass);
    ASSERT_TRUE(rig.exposed);
    EXPECT_EQ(rig.clickAt(c.point), std::vector<int>{c.note});
}

INSTANTIATE_TEST_SUITE_P(
    SizeClasses, KeyHitTest,
    ::testing::Values(
        // Class 0: key 37 covers x 19 to 44 and y 330 to 408.
        HitCase{0, {40, 400}, 37}, HitCase{0, {40, 420}, 38},
        HitCase{0, {20, 420}, 36}, HitCase{0, {44, 408}, 37},
        HitCase{0, {45, 408}, 38}, HitCase{0, {44, 409}, 38},
        HitCase{0, {1140, 400}, 96},
        // Class 1: key 37 covers x 17 to 38 and y 330 to 396.
        HitCase{1, {17, 330}, 37}, HitCase{1, {16, 330}, 36},
        HitCase{1, {38, 396}, 37}, HitCase{1, {39, 396}, 38},
        HitCase{1, {38, 397}, 38},
        // Class 2: key 37 covers x 14 to 29 and y 330 to 378.
        HitCase{2, {14, 378}, 37}, HitCase{2, {13, 378}, 36},
        HitCase{2, {29, 378}, 37}, HitCase{2, {30, 378}, 38},
        HitCase{2, {29, 379}, 38}, HitCase{2, {785, 420}, 96}),
    [](const auto& info) {
        const HitCase& c = info.param;
        return QStringLiteral("class%1_at_%2_%3").arg(c.sizeClass).arg(c.point.x()).arg(c.point.y()).toStdString();
    });

struct HeightCase {
    QSize screen;
    int sizeClass;
    int keysHeight;
    int stripHeight;
};

class WindowHeights : public ::testing::TestWithParam<HeightCase> {};

// The window opens with the strip hidden under its lower edge, and grows by
// the strip's height to show it.
TEST_P(WindowHeights, TheWindowHidesTheStripUnderItsLowerEdge)
{
    const HeightCase c = GetParam();
    FakePlatform fake(c.screen);
    MainWindow form(fake.platform);
    ASSERT_EQ(form.sizeClass(), c.sizeClass);
    const notara::keyboard::KeyNameSlide& slide = form.keyNameSlide();
    EXPECT_FALSE(slide.isShown());
    EXPECT_EQ(form.height(), slide.shortHeight());
    EXPECT_EQ(slide.tallHeight() - slide.shortHeight(), c.stripHeight);
    EXPECT_EQ(form.clientArea()->height(), 330 + c.keysHeight);
    EXPECT_EQ(form.pianoKeyboard().view()->geometry().bottom() + 1, 330 + c.keysHeight);
    EXPECT_EQ(form.pianoKeyboard().keyNameStrip()->parentWidget(), form.clientArea());
}

INSTANTIATE_TEST_SUITE_P(SizeClasses, WindowHeights,
                         ::testing::Values(HeightCase{{1280, 1024}, 0, 132, 43}, HeightCase{{1024, 768}, 1, 116, 38},
                                           HeightCase{{800, 600}, 2, 91, 30}),
                         [](const auto& info) { return "class" + std::to_string(info.param.sizeClass); });

TEST(OnScreenKeyboard, StripSlidesOpenAndReversesMidSlide)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    auto* toggle = form.findChild<QAction*>(QStringLiteral("keyNamesAction"));
    auto* timer = form.findChild<QTimer*>(QStringLiteral("keyNameSlideTimer"));
    const int shortHeight = form.keyNameSlide().shortHeight();
    const int tallHeight = form.keyNameSlide().tallHeight();

    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(timer->isActive());
    int ticks = 0;
    while (timer->isActive() && ticks < 100) {
        form.keyNameSlide().onTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 16) << "14 whole steps, one cut short, one that finds the target";
    EXPECT_EQ(form.height(), tallHeight);
    EXPECT_EQ(form.clientArea()->height(), 330 + 132 + 43);

    toggle->trigger();
    form.keyNameSlide().onTick();
    form.keyNameSlide().onTick();
    EXPECT_EQ(form.height(), tallHeight - 6);
    toggle->trigger(); // reverse mid-slide
    EXPECT_TRUE(form.keyNameSlide().isShown());
    form.keyNameSlide().onTick();
    EXPECT_EQ(form.height(), tallHeight - 3);
    EXPECT_GT(tallHeight, shortHeight);
}

TEST(OnScreenKeyboard, TwoTogglesBeforeTheFirstTickChangeNothing)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    auto* toggle = form.findChild<QAction*>(QStringLiteral("keyNamesAction"));
    auto* timer = form.findChild<QTimer*>(QStringLiteral("keyNameSlideTimer"));
    toggle->trigger();
    toggle->trigger();
    form.keyNameSlide().onTick();
    EXPECT_EQ(form.height(), form.keyNameSlide().shortHeight());
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(toggle->isChecked());
}

// The slide skips painting on some steps to keep its pace; whatever the
// steps, the window paints again once the strip stands still.
TEST(OnScreenKeyboard, TheWindowPaintsAgainWhenASlideEnds)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* toggle = form.findChild<QAction*>(QStringLiteral("keyNamesAction"));
    auto* timer = form.findChild<QTimer*>(QStringLiteral("keyNameSlideTimer"));
    const auto slideToTheEnd = [&] {
        for (int tick = 0; timer->isActive() && tick < 100; ++tick)
            form.keyNameSlide().onTick();
        return !timer->isActive();
    };
    // Open; close with a turn back halfway; close for good.
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.keyNameSlide().tallHeight());
    toggle->trigger();
    for (int tick = 0; tick < 5; ++tick)
        form.keyNameSlide().onTick();
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.keyNameSlide().tallHeight());
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.keyNameSlide().shortHeight());
}
