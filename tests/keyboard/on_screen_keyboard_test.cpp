#include "app/MainWindow.h"
#include "keyboard/PianoKeyboard.h"
#include "keyboard/PianoKey.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::keyboard::PianoKey;
using notara::testing::FakePlatform;

namespace {

// Clicks at a point of the client area through the window, so the platform
// does the hit-testing, and returns the notes of the keys that were clicked.
std::vector<int> clickAt(MainWindow& form, QPoint clientPoint)
{
    std::vector<int> clicked;
    std::vector<QMetaObject::Connection> connections;
    for (int note = 36; note <= 96; ++note) {
        PianoKey* key = form.pianoKeyboard().key(note);
        connections.push_back(QObject::connect(key, &PianoKey::clicked, [&clicked, key](QObject*) {
            clicked.push_back(key->tag());
        }));
    }
    const QPoint windowPoint = form.clientArea()->mapTo(&form, clientPoint);
    QTest::mouseMove(form.windowHandle(), windowPoint);
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, windowPoint);
    for (const auto& connection : connections)
        QObject::disconnect(connection);
    return clicked;
}

} // namespace

struct HitCase {
    QSize screen;
    QPoint point;
    int note;
};

class KeyHitTest : public ::testing::TestWithParam<HitCase> { };

TEST_P(KeyHitTest, RealClickReachesTheKeyInFront)
{
    const HitCase c = GetParam();
    FakePlatform fake(c.screen);
    MainWindow form(fake.platform);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(clickAt(form, c.point), std::vector<int>{c.note});
}

INSTANTIATE_TEST_SUITE_P(
    SizeClasses, KeyHitTest,
    ::testing::Values(
        // Class 0: key 37 covers x 19 to 44 and y 330 to 408.
        HitCase{{1280, 1024}, {40, 400}, 37}, HitCase{{1280, 1024}, {40, 420}, 38},
        HitCase{{1280, 1024}, {20, 420}, 36}, HitCase{{1280, 1024}, {44, 408}, 37},
        HitCase{{1280, 1024}, {45, 408}, 38}, HitCase{{1280, 1024}, {44, 409}, 38},
        HitCase{{1280, 1024}, {1140, 400}, 96},
        // Class 1: key 37 covers x 17 to 38 and y 330 to 396.
        HitCase{{1024, 768}, {17, 330}, 37}, HitCase{{1024, 768}, {16, 330}, 36},
        HitCase{{1024, 768}, {38, 396}, 37}, HitCase{{1024, 768}, {39, 396}, 38},
        HitCase{{1024, 768}, {38, 397}, 38},
        // Class 2: key 37 covers x 14 to 29 and y 330 to 378.
        HitCase{{800, 600}, {14, 378}, 37}, HitCase{{800, 600}, {13, 378}, 36},
        HitCase{{800, 600}, {29, 378}, 37}, HitCase{{800, 600}, {30, 378}, 38},
        HitCase{{800, 600}, {29, 379}, 38}, HitCase{{800, 600}, {785, 420}, 96}),
    [](const auto& info) {
        const HitCase& c = info.param;
        return QStringLiteral("w%1_at_%2_%3").arg(c.screen.width()).arg(c.point.x()).arg(c.point.y()).toStdString();
    });

TEST(OnScreenKeyboard, KeysStandSideBySideWithBlackInFront)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    int white = 0;
    int black = 0;
    const QObjectList& order = form.clientArea()->children();
    qsizetype lastWhite = -1;
    qsizetype firstBlack = order.size();
    for (int note = 36; note <= 96; ++note) {
        PianoKey* key = form.pianoKeyboard().key(note);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->tag(), note);
        EXPECT_EQ(key->y(), 330);
        const qsizetype index = order.indexOf(key);
        if (key->width() == 32) {
            ++white;
            lastWhite = std::max(lastWhite, index);
            EXPECT_EQ(key->height(), 132);
        } else {
            ++black;
            firstBlack = std::min(firstBlack, index);
            EXPECT_EQ(key->size(), QSize(26, 79));
        }
    }
    EXPECT_EQ(white, 36);
    EXPECT_EQ(black, 25);
    EXPECT_LT(lastWhite, firstBlack) << "every black key is in front of every white key";
    auto* strip = form.findChild<QWidget*>(QStringLiteral("keyNameStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), QRect(0, 462, 1152, 43));
}

TEST(OnScreenKeyboard, StripSlidesOpenAndReversesMidSlide)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    auto* toggle = form.findChild<QAction*>(QStringLiteral("keyNamesAction"));
    auto* timer = form.findChild<QTimer*>(QStringLiteral("keyNameSlideTimer"));
    const int shortHeight = form.state().shortHeight;
    const int tallHeight = form.state().tallHeight;

    toggle->trigger();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(timer->isActive());
    int ticks = 0;
    while (timer->isActive() && ticks < 100) {
        form.pianoKeyboard().onKeyNameSlideTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 16) << "14 whole steps, one cut short, one that finds the target";
    EXPECT_EQ(form.height(), tallHeight);
    EXPECT_EQ(form.clientArea()->height(), 330 + 132 + 43);

    toggle->trigger();
    form.pianoKeyboard().onKeyNameSlideTick();
    form.pianoKeyboard().onKeyNameSlideTick();
    EXPECT_EQ(form.height(), tallHeight - 6);
    toggle->trigger(); // reverse mid-slide
    EXPECT_FALSE(form.state().keyNamesShown == false);
    form.pianoKeyboard().onKeyNameSlideTick();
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
    form.pianoKeyboard().onKeyNameSlideTick();
    EXPECT_EQ(form.height(), form.state().shortHeight);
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
            form.pianoKeyboard().onKeyNameSlideTick();
        return !timer->isActive();
    };
    // Open; close with a turn back halfway; close for good.
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.state().tallHeight);
    toggle->trigger();
    for (int tick = 0; tick < 5; ++tick)
        form.pianoKeyboard().onKeyNameSlideTick();
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.state().tallHeight);
    toggle->trigger();
    ASSERT_TRUE(slideToTheEnd());
    EXPECT_TRUE(form.updatesEnabled());
    EXPECT_EQ(form.height(), form.state().shortHeight);
}
