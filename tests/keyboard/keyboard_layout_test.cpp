/*
 * Checks the keyboard's arithmetic on plain values, without a widget or window. A screen width
 * gives a size class, a note and the key sizes give a left edge and a rectangle, and a point leads
 * back to a note. The last test feeds the slide's returned height into its next call, as a timer
 * would. Notes run from 36 to 96; beyond them the answers are -1, an empty rectangle or 0.
 */
#include "keyboard/KeyboardLayout.h"

#include <gtest/gtest.h>

using namespace notara::keyboard;

TEST(KeyboardLayout, SizeClassFromScreenWidth)
{
    // Both sides of each limit are tried: 1152 is the least width of class 0 and 1024 of class 1.
    // At 640 the answer is still class 2.
    const std::pair<int, int> cases[] = {{1280, 0}, {1152, 0}, {1151, 1}, {1024, 1}, {1023, 2}, {800, 2}, {640, 2}};
    for (auto [width, sizeClass] : cases)
        EXPECT_EQ(sizeClassForScreenWidth(width), sizeClass) << width;
}


struct LeftCase {
    int whiteWidth;
    int blackWidth;
    // A black key is centred on the line between two white ones: with widths 32 and 26, note 37
    // starts at 32 - 13 = 19.
    std::array<int, 12> firstOctave; // notes 36 to 47
    int note48;
    int note96;
};

class KeyLeftTable : public ::testing::TestWithParam<LeftCase> { };

TEST_P(KeyLeftTable, WorkedValuesOfEachSizeClass)
{
    const LeftCase c = GetParam();
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(keyLeft(36 + i, c.whiteWidth, c.blackWidth), c.firstOctave[i]) << 36 + i;
    EXPECT_EQ(keyLeft(48, c.whiteWidth, c.blackWidth), c.note48);
    EXPECT_EQ(keyLeft(96, c.whiteWidth, c.blackWidth), c.note96);
    EXPECT_EQ(keyLeft(35, c.whiteWidth, c.blackWidth), -1);
    EXPECT_EQ(keyLeft(97, c.whiteWidth, c.blackWidth), -1);
    EXPECT_EQ(keyLeft(96, c.whiteWidth, c.blackWidth) + c.whiteWidth, 36 * c.whiteWidth);
}

INSTANTIATE_TEST_SUITE_P(
    SizeClasses, KeyLeftTable,
    ::testing::Values(LeftCase{32, 26, {0, 19, 32, 51, 64, 96, 115, 128, 147, 160, 179, 192}, 224, 1120},
                      LeftCase{28, 22, {0, 17, 28, 45, 56, 84, 101, 112, 129, 140, 157, 168}, 196, 980},
                      LeftCase{22, 16, {0, 14, 22, 36, 44, 66, 80, 88, 102, 110, 124, 132}, 154, 770}));

TEST(KeyboardLayout, KeysTakeTheSizeOfTheirColourAndNoteOffTheKeyboardHasNone)
{
    const KeySizes sizes{32, 132, 26, 79};
    const std::pair<int, QSize> cases[] = {{35, QSize()}, {36, {32, 132}}, {37, {26, 79}}, {58, {26, 79}},
                                           {96, {32, 132}}, {97, QSize()}, {0, QSize()}};
    // An invalid QSize marks a note without a key. It measures -1 by -1 while a null QRect
    // measures 0 by 0, so the one is turned into the other here.
    for (const auto& [note, size] : cases)
        EXPECT_EQ(keyRect(note, sizes, 330).size(), size.isValid() ? size : QRect().size()) << note;
}

TEST(KeyboardLayout, HitTestPutsBlackKeysInFront)
{
    const KeySizes classZero{32, 132, 26, 79};
    struct Case {
        QPoint point;
        int note;
    };
    // With the keys' top at 330, key 37 ends at x 19 + 26 - 1 = 44 and y 330 + 79 - 1 = 408; one
    // pixel further on either axis finds key 38.
    const Case cases[] = {
        {{40, 400}, 37}, {{40, 420}, 38}, {{20, 420}, 36}, {{19, 330}, 37}, {{44, 408}, 37},
        {{18, 330}, 36}, {{45, 330}, 38}, {{44, 409}, 38}, {{1151, 461}, 96}, {{0, 329}, 0},
        {{0, 462}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyAt(c.point, classZero, 330), c.note) << c.point.x() << "," << c.point.y();
}

TEST(KeyNickSlide, StepsAndStopsOnTheTickThatFindsTheTarget)
{
    // Toggle open, two ticks, toggle back: six pixels grown, shrunk back over
    // two ticks, and the timer stops on the tick after.
    int height = 509;
    const int tall = 552;
    const int shortHeight = 509;
    std::vector<std::pair<int, bool>> seen;
    for (bool shown : {true, true, false, false, false}) {
        const SlideStep step = keyNameSlideStep(shown, height, tall, shortHeight);
        height = step.height;
        seen.emplace_back(height, step.stop);
    }
    const std::vector<std::pair<int, bool>> expected = {
        {512, false}, {515, false}, {512, false}, {509, false}, {509, true}};
    EXPECT_EQ(seen, expected);

    // Two toggles before the first tick: nothing moves and the timer stops.
    const SlideStep first = keyNameSlideStep(false, shortHeight, tall, shortHeight);
    EXPECT_EQ(first.height, shortHeight);
    EXPECT_TRUE(first.stop);

    // The last step of an opening is cut at the target.
    EXPECT_EQ(keyNameSlideStep(true, 551, tall, shortHeight).height, tall);
}
