/*
 * Checks the table from key codes to key indexes, first with its defaults, then with map files
 * laid over them, and the translation of X11 and Qt keys into such codes. A load that finds a file
 * raises the slot count from 223 to 446, while a missing file leaves the map as it was. A slot
 * holds text, and keyIndexFor turns it into an index only if it is a valid one.
 */
#include "keyboard/KeyMap.h"
#include "keyboard/VirtualKeys.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

using notara::keyboard::KeyMap;

TEST(KeyMap, DefaultEntries)
{
    const KeyMap map;
    EXPECT_EQ(map.slotCount(), 223);
    // Two codes may share an index: 188 and 81 both give 12, and indexes 12 to 16 are each reached
    // twice. That makes 37 codes for the 32 indexes 0 to 31.
    const std::pair<int, int> defaults[] = {
        {90, 0},   {83, 1},   {88, 2},   {68, 3},   {67, 4},   {86, 5},   {71, 6},   {66, 7},
        {72, 8},   {78, 9},   {74, 10},  {77, 11},  {188, 12}, {76, 13},  {190, 14}, {186, 15},
        {191, 16}, {81, 12},  {50, 13},  {87, 14},  {51, 15},  {69, 16},  {82, 17},  {53, 18},
        {84, 19},  {54, 20},  {89, 21},  {55, 22},  {85, 23},  {73, 24},  {57, 25},  {79, 26},
        {48, 27},  {80, 28},  {219, 29}, {187, 30}, {221, 31},
    };
    // Counting over the whole table catches an extra mapping, which the loop over the listed pairs
    // would miss.
    int mapped = 0;
    for (int code = 0; code < map.slotCount(); ++code)
        mapped += map.keyIndexFor(code).has_value();
    EXPECT_EQ(mapped, 37);
    for (auto [code, index] : defaults)
        EXPECT_EQ(map.keyIndexFor(code), index) << code;
    EXPECT_EQ(map.slot(65), std::nullopt) << "A is not mapped";
}

TEST(KeyMap, MapFileLines)
{
    struct Case {
        const char* name;
        QByteArray file;
        // An empty optional means the code must have no key index after the load.
        std::vector<std::pair<int, std::optional<int>>> expected; // code -> key index
        int slotTotal;
    };
    // The remainder keeps each value a valid index from 0 to 60, so only the limit on lines can
    // leave a code unmapped. Code 221 gets 38, which differs from its default 31 and so proves its
    // line was read.
    QByteArray many = "[Map]\n";
    for (int i = 0; i < 300; ++i)
        many += QByteArray::number(i) + "=" + QByteArray::number(i % 61) + "\n";
    // A bad value still replaces the default: 71, 72 and 74 have default indexes, yet end up
    // unmapped instead of falling back. Section names match in either letter case, and 445 is the
    // last code the loaded table holds.
    const Case cases[] = {
        {"adds a key", "[Map]\n70=5\n", {{70, 5}, {86, 5}}, 446},
        {"overrides a default", "[map]\n90=24\n", {{90, 24}}, 446},
        {"name not an integer", "[Map]\nabc=5\n65=7\n", {{65, 7}}, 446},
        {"name -1 skipped", "[Map]\n-1=5\n", {{90, 0}}, 446},
        {"hex name", "[Map]\n0x41=3\n", {{65, 3}}, 446},
        {"only other sections", "[Other]\n70=5\n", {{70, std::nullopt}, {90, 0}}, 446},
        {"later line wins", "[Map]\n70=1\n71=2\n", {{70, 1}, {71, 2}}, 446},
        {"a name twice reads its first value", "[Map]\n70=1\n70=2\n", {{70, 1}}, 446},
        {"first 222 lines only", many, {{221, 221 % 61}, {222, std::nullopt}, {299, std::nullopt}}, 446},
        {"slot beyond 222 after load", "[Map]\n300=9\n", {{300, 9}}, 446},
        {"name beyond the table", "[Map]\n446=9\n100000=9\n-7=9\n", {{445, std::nullopt}}, 446},
        {"value not a key index", "[Map]\n70=61\n71=-1\n72=abc\n73=\n74=5x\n",
         {{70, std::nullopt}, {71, std::nullopt}, {72, std::nullopt}, {73, std::nullopt}, {74, std::nullopt}},
         446},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh map for each case, so one file's entries can't carry over into the next.
        KeyMap map;
        map.loadContents(c.file);
        EXPECT_EQ(map.slotCount(), c.slotTotal);
        for (auto [code, index] : c.expected)
            EXPECT_EQ(map.keyIndexFor(code), index) << code;
    }
}

TEST(KeyMap, SlotKeepsTheTextAsRead)
{
    KeyMap map;
    map.loadContents("[Map]\n72=abc\n");
    EXPECT_EQ(map.slot(72), QByteArray("abc"));
    EXPECT_EQ(map.keyIndexFor(72), std::nullopt);
    // Codes outside the table, negative ones included, answer with no index.
    EXPECT_EQ(map.keyIndexFor(100000), std::nullopt);
    EXPECT_EQ(map.keyIndexFor(-5), std::nullopt);
}

TEST(KeyMap, MissingFileKeepsTheDefaults)
{
    QTemporaryDir dir;
    KeyMap map;
    // The file doesn't exist yet; the same map loads it further down, once it has been written.
    map.load(dir.filePath("keymap.conf"));
    EXPECT_EQ(map.slotCount(), 223);
    QFile file(dir.filePath("keymap.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Map]\n70=5\n");
    // Closing flushes the text to disk before the map opens the file by name.
    file.close();
    map.load(dir.filePath("keymap.conf"));
    EXPECT_EQ(map.slotCount(), 446);
    EXPECT_EQ(map.keyIndexFor(70), 5);
}

TEST(VirtualKeys, PhysicalKeysIgnoreShiftAndLayout)
{
    using namespace notara::keyboard;
    // Hardware key codes paired with virtual keys; 0 is the answer for a code without one, as for
    // 200 and 1000.
    const std::pair<int, int> x11[] = {{52, 90}, {39, 83}, {59, 188}, {60, 190}, {47, 186}, {61, 191},
                                       {24, 81}, {11, 50}, {19, 48}, {34, 219}, {21, 187}, {35, 221},
                                       {65, 32}, {9, 27}, {0, 0}, {1000, 0},
                                       // Keypad, ISO key, Super, Menu, Pause: codes of their own.
                                       {88, 98}, {90, 96}, {79, 103}, {91, 110}, {63, 106}, {106, 111},
                                       {86, 107}, {82, 109}, {94, 226}, {133, 91}, {134, 92}, {135, 93},
                                       {127, 19}, {200, 0}};
    for (auto [keyCode, vk] : x11)
        EXPECT_EQ(virtualKeyFromX11KeyCode(keyCode), vk) << keyCode;
    // Characters that share a key give the same code, shifted or not: both "<" and "," give 188.
    const std::pair<int, int> qt[] = {{Qt::Key_Z, 90}, {Qt::Key_Less, 188}, {Qt::Key_Comma, 188},
                                      {Qt::Key_At, 50}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Plus, 187},
                                      {Qt::Key_F1, 112}, {Qt::Key_unknown, 0}, {Qt::Key_Super_L, 91},
                                      {Qt::Key_Menu, 93}, {Qt::Key_Pause, 19}};
    for (auto [key, vk] : qt)
        EXPECT_EQ(virtualKeyFromQtKey(key), vk) << key;
    // With the keypad modifier, a digit and its navigation function agree: 0 and Insert both give
    // 96. A key that isn't on the keypad, such as Z, gives 0.
    const std::pair<int, int> keypad[] = {{Qt::Key_0, 96}, {Qt::Key_9, 105}, {Qt::Key_Insert, 96},
                                          {Qt::Key_End, 97}, {Qt::Key_Asterisk, 106}, {Qt::Key_Enter, 13},
                                          {Qt::Key_Slash, 111}, {Qt::Key_Z, 0}};
    for (auto [key, vk] : keypad)
        EXPECT_EQ(virtualKeyFromQtKey(key, Qt::KeypadModifier), vk) << key;
}
