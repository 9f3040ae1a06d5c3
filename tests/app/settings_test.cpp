/*
 * Checks how speed, chapter and reading-line choices travel between Notara.ini and the main
 * window's menus. Most tests put a file in the fake platform's folder, or leave it out, build a
 * MainWindow that loads it, and compare the ticked menu items and the file left behind. The window
 * writes when it is destroyed, so each window whose output matters lives in a block that ends
 * before the file is read. Values that are not accepted become defaults, and the file then holds
 * those defaults.
 */
#include "app/Settings.h"
#include "app/MainWindow.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <gtest/gtest.h>

using notara::app::MainWindow;
using notara::testing::FakePlatform;
using notara::drill::Chapter;

namespace {

// This has to be the file that settingsPathFor names for the fake executable, or the tests would
// prepare one file while the window reads another.
QString iniPath(const FakePlatform& fake)
{
    return fake.folder.filePath(QStringLiteral("Notara.ini"));
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A missing file reads as empty, which matches none of the file contents expected below.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False also means that no action has this name. An EXPECT_FALSE proves something only for names
// that another check has found ticked.
bool checked(MainWindow& form, const QString& name)
{
    auto* action = form.findChild<QAction*>(name);
    return action && action->isChecked();
}

} // namespace

TEST(Settings, PathReplacesTheExtension)
{
    EXPECT_EQ(notara::app::settingsPathFor("/opt/notara/Notara"), QStringLiteral("/opt/notara/Notara.ini"));
    EXPECT_EQ(notara::app::settingsPathFor("/opt/notara/Notara.exe"), QStringLiteral("/opt/notara/Notara.ini"));
    // A dot in a folder's name is no extension. Cutting at the last dot of the whole path would
    // give /opt/no.ini here.
    EXPECT_EQ(notara::app::settingsPathFor("/opt/no.tara/Notara"), QStringLiteral("/opt/no.tara/Notara.ini"));
}

// The file before the start, what the window makes of it, and the file after closing. The speed
// and the ticked item are listed apart because they can differ: 10 seconds is used as stored, yet
// speed4Seconds is the item ticked.
struct LoadCase {
    const char* name;
    // A null array stands for no file at all.
    QByteArray file;
    int speed;
    Chapter chapter;
    const char* speedItem;
    const char* chapterItem;
    QByteArray written; // the file after the program closes
};

class SettingsLoad : public ::testing::TestWithParam<LoadCase> { };

TEST_P(SettingsLoad, MenusShowTheStoredValuesAndCloseWritesThemBack)
{
    const LoadCase& c = GetParam();
    FakePlatform fake;
    // isNull, not isEmpty: an empty file would still be written, and just the null array leaves
    // the folder without one.
    if (!c.file.isNull())
        writeFile(iniPath(fake), c.file);
    {
        // The window must be gone before the file is compared, since closing is what writes it.
        MainWindow form(fake.platform);
        EXPECT_EQ(form.practiceRun().speedSeconds(), c.speed);
        EXPECT_EQ(form.practiceRun().chapter(), c.chapter);
        EXPECT_TRUE(checked(form, c.speedItem));
        EXPECT_TRUE(checked(form, c.chapterItem));
    }
    EXPECT_EQ(readFile(iniPath(fake)), c.written);
    EXPECT_TRUE(fake.dialogs.shown.empty());
}

// Numbers may be decimal or hexadecimal: 0x0A gives 10 and $5 gives 5, and both are written back
// in decimal with the CR LF line ends kept. Text, zero and negative speeds become 4. Captions 7,
// 10, 17, 101 and -1 name no chapter and become 0, while 100 is accepted though 17 is not. A
// missing key is added, as Caption is in speed10. Other sections, comments and the order of keys
// stay; Speed in [Other] is not read, and a new [CtrlStatus] is appended.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLoad,
    ::testing::Values(
        LoadCase{"nofile", QByteArray(), 4, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"speed300", "[CtrlStatus]\nSpeed=300\nCaption=16\n", 300, Chapter::FourLineOctave, "speed300Seconds",
                 "chapterFourLineOctave",
                 "[CtrlStatus]\nSpeed=300\nCaption=16\n"},
        LoadCase{"speed10", "[CtrlStatus]\nSpeed=10\n", 10, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[CtrlStatus]\nSpeed=10\nCaption=0\n"},
        LoadCase{"hex", "[CtrlStatus]\r\nSpeed=0x0A\r\nCaption=$5\r\n", 10, Chapter::BassWithAccidentals, "speed4Seconds",
                 "chapterBassAccidentals",
                 "[CtrlStatus]\r\nSpeed=10\r\nCaption=5\r\n"},
        LoadCase{"text", "[CtrlStatus]\nSpeed=abc\nCaption=abc\n", 4, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"zero", "[CtrlStatus]\nSpeed=0\nCaption=7\n", 4, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"negative", "[CtrlStatus]\nSpeed=-5\nCaption=-1\n", 4, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"other", "; kept\n[Window]\nLeft=3\n[CtrlStatus]\nCaption=12\nSpeed=9\n", 9, Chapter::SmallOctave, "speed9Seconds",
                 "chapterSmallOctave",
                 "; kept\n[Window]\nLeft=3\n[CtrlStatus]\nCaption=12\nSpeed=9\n"},
        LoadCase{"weak", "[CtrlStatus]\nSpeed=4\nCaption=100\n", 4, Chapter::WeakNotes, "speed4Seconds",
                 "chapterWeakNotes", "[CtrlStatus]\nSpeed=4\nCaption=100\n"},
        LoadCase{"between", "[CtrlStatus]\nSpeed=4\nCaption=10\n", 4, Chapter::AllNotes, "speed4Seconds",
                 "chapterAllClefs", "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"beyond", "[CtrlStatus]\nSpeed=4\nCaption=17\n", 4, Chapter::AllNotes, "speed4Seconds",
                 "chapterAllClefs", "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"pastweak", "[CtrlStatus]\nSpeed=4\nCaption=101\n", 4, Chapter::AllNotes, "speed4Seconds",
                 "chapterAllClefs", "[CtrlStatus]\nSpeed=4\nCaption=0\n"},
        LoadCase{"nosection", "[Other]\nSpeed=7\n", 4, Chapter::AllNotes, "speed4Seconds", "chapterAllClefs",
                 "[Other]\nSpeed=7\n[CtrlStatus]\nSpeed=4\nCaption=0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, ChoicesReachTheFileAtCloseAndTheNextStart)
{
    FakePlatform fake;
    {
        // This start has no file, so the defaults are ticked until the two triggers replace them.
        MainWindow form(fake.platform);
        form.findChild<QAction*>(QStringLiteral("speed7Seconds"))->trigger();
        form.findChild<QAction*>(QStringLiteral("chapterTrebleAccidentals"))->trigger();
        EXPECT_FALSE(QFile::exists(iniPath(fake))) << "nothing is written while the program runs";
    }
    // No [ReadingLines] section is expected, because none of its choices was touched.
    EXPECT_EQ(readFile(iniPath(fake)), QByteArray("[CtrlStatus]\nSpeed=7\nCaption=4\n"));
    MainWindow next(fake.platform);
    EXPECT_TRUE(checked(next, "speed7Seconds"));
    EXPECT_TRUE(checked(next, "chapterTrebleAccidentals"));
    // The defaults must have lost their ticks: one speed and one chapter are chosen at a time.
    EXPECT_FALSE(checked(next, "speed4Seconds"));
    EXPECT_FALSE(checked(next, "chapterAllClefs"));
}

TEST(Settings, UnwritableFoldersShowTheErrorAndTheProgramStillEnds)
{
    // Neither the program's folder nor the user's configuration folder can
    // be made: the latter lies under a plain file.
    FakePlatform fake;
    // A plain file in the middle of the path stops the folder from being made, even for root, whom
    // permissions would not stop.
    writeFile(fake.folder.filePath(QStringLiteral("file")), "not a folder");
    const QByteArray oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    // The guard is in place before the variable changes, so the early return of a failed ASSERT
    // restores it as well.
    const auto restore = qScopeGuard([&] {
        oldConfigHome.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfigHome);
    });
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(fake.folder.filePath(QStringLiteral("file/config"))));
    // With this folder missing, the write falls to the user's configuration folder, which cannot
    // be made either. That second path is the one the message names.
    fake.platform.executablePath = QStringLiteral("/nonexistent-notara-folder/Notara");
    {
        // Opening and closing is enough, since the settings are written at close even when nothing
        // was chosen.
        MainWindow form(fake.platform);
    }
    // An ASSERT, because the next checks index the first box.
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    // Both arguments go into one arg call, so a percent sign in the temporary path is not taken
    // for a place marker.
    EXPECT_EQ(fake.dialogs.shown[0].text, QStringLiteral("Unable to write to %1/%2/Notara.ini.")
                                              .arg(fake.folder.filePath(QStringLiteral("file/config")),
                                                   QCoreApplication::applicationName()));
    EXPECT_EQ(fake.dialogs.shown[0].caption, QStringLiteral("Notarav1.0 Beta"));
}

// The section's text and the choices it should give; an empty read stands for the defaults of
// LineChoices.
struct LineChoiceCase {
    const char* name;
    QByteArray section;          // the file's ReadingLines section
    notara::app::LineChoices read;
};

class LineChoiceLoad : public ::testing::TestWithParam<LineChoiceCase> { };

TEST_P(LineChoiceLoad, ReadsWhatTheMenusOfferAndDefaultsTheRest)
{
    const LineChoiceCase& c = GetParam();
    FakePlatform fake;
    // writeFile adds nothing to the text, so the section heading is put before each case here.
    writeFile(iniPath(fake), "[CtrlStatus]\nSpeed=4\nCaption=0\n[ReadingLines]\n" + c.section);
    // readSettings is called directly, so what is tested is the reading alone, without menus or a
    // write at close.
    EXPECT_EQ(notara::app::readSettings(notara::app::settingsPathFor(fake.platform.executablePath)).lines, c.read);
}

using notara::drill::Practice;
// Each value is judged alone: in eachLine, Key=99 gives no fixed key while the other three values
// are taken as they stand. Key=8 and Key=-8 are both refused, so 99 is a value of its own and not
// the end of a range.
INSTANTIATE_TEST_SUITE_P(
    Files, LineChoiceLoad,
    ::testing::Values(
        LineChoiceCase{"chosen", "Practice=2\nLength=12\nKey=-3\nReadAhead=2\n", {Practice::MinuteTest, 12, -3, 2}},
        LineChoiceCase{"eachLine", "Practice=1\nLength=4\nKey=99\nReadAhead=0\n", {Practice::ReadingLines, 4, std::nullopt, 0}},
        LineChoiceCase{"outOfRange", "Practice=7\nLength=9\nKey=8\nReadAhead=4\n", {}},
        LineChoiceCase{"negative", "Practice=-1\nLength=-8\nKey=-8\nReadAhead=-1\n", {}},
        LineChoiceCase{"text", "Practice=x\nLength=\nKey=G\nReadAhead=two\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, LineChoicesAreWrittenOnlyOnceChosen)
{
    FakePlatform fake;
    {
        MainWindow form(fake.platform);
        // Three of the four choices are made; the length is left alone.
        form.findChild<QAction*>(QStringLiteral("practiceReadingLines"))->trigger();
        form.findChild<QAction*>(QStringLiteral("lineKey-3"))->trigger();
        form.findChild<QAction*>(QStringLiteral("readAhead2"))->trigger();
    }
    // Once one choice differs from its default the whole section is written, so Length=8 appears
    // though nobody picked it.
    EXPECT_EQ(readFile(iniPath(fake)),
              QByteArray("[CtrlStatus]\nSpeed=4\nCaption=0\n[ReadingLines]\nPractice=1\nLength=8\nKey=-3\nReadAhead=2\n"));
    {
        MainWindow next(fake.platform);
        EXPECT_TRUE(checked(next, "practiceReadingLines"));
        EXPECT_TRUE(checked(next, "lineKey-3"));
        EXPECT_TRUE(checked(next, "readAhead2"));
        EXPECT_FALSE(checked(next, "practiceSingleNotes"));
        // Back to every default: the section stays, with the defaults.
        next.findChild<QAction*>(QStringLiteral("practiceSingleNotes"))->trigger();
        next.findChild<QAction*>(QStringLiteral("lineKey0"))->trigger();
        next.findChild<QAction*>(QStringLiteral("readAheadOff"))->trigger();
    }
    // Leaving the section out would also mean the defaults, but a section that exists is updated
    // in place and not removed.
    EXPECT_EQ(readFile(iniPath(fake)),
              QByteArray("[CtrlStatus]\nSpeed=4\nCaption=0\n[ReadingLines]\nPractice=0\nLength=8\nKey=0\nReadAhead=0\n"));
}
