#include "app/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace notara::profile;

TEST(ProfileFile, ParsesIntegersAsTheSettingsReaderDoes)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {
        {"10", 10},        {"  10", 10},          {"+7", 7},          {"-3", -3},
        {"0x0A", 10},      {"0X0a", 10},          {"$1F", 31},        {"-$A", -10},
        {" -0x10", -16},   {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"0xFFFFFFFF", -1}, {"2147483648", {}},    {"0x100000000", {}}, {"", {}},
        {"abc", {}},       {"10 ", {}},           {"10abc", {}},      {"$", {}},
        {"0x", {}},        {"+", {}},             {"--1", {}},        {"1e3", {}},
        {"0x-1", {}},      {" ", {}},             {"\t5", {}},        {"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ProfileFile, ReadsNamesWithoutRegardToCase)
{
    const QByteArray file = "; settings\n[Other]\nSpeed=99\n[ctrlstatus]\n  SPEED = 7 \ncaption=\"4\"\nSpeed=8\n";
    EXPECT_EQ(valueIn(file, "CtrlStatus", "Speed"), QByteArray("7"));
    EXPECT_EQ(valueIn(file, "CtrlStatus", "Caption"), QByteArray("4"));
    EXPECT_EQ(valueIn(file, "CtrlStatus", "Missing"), std::nullopt);
    EXPECT_EQ(valueIn(file, "Nowhere", "Speed"), std::nullopt);
    EXPECT_EQ(valueIn("", "CtrlStatus", "Speed"), std::nullopt);
}

TEST(ProfileFile, WriteChangesOnlyItsKeysLine)
{
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after; // after setting CtrlStatus/Speed to 7
    };
    const Case cases[] = {
        {"new file", "", "[CtrlStatus]\nSpeed=7\n"},
        {"key replaced in place", "; mine\n[CtrlStatus]\nspeed=4\nCaption=2\n\n[Other]\nx=1\n",
         "; mine\n[CtrlStatus]\nSpeed=7\nCaption=2\n\n[Other]\nx=1\n"},
        {"key added at the end of its section", "[CtrlStatus]\nCaption=2\n\n[Other]\nx=1\n",
         "[CtrlStatus]\nCaption=2\nSpeed=7\n\n[Other]\nx=1\n"},
        {"section appended", "[Other]\nx=1\n", "[Other]\nx=1\n[CtrlStatus]\nSpeed=7\n"},
        {"file without a final line break", "[CtrlStatus]\nCaption=2", "[CtrlStatus]\nCaption=2\nSpeed=7\n"},
        {"CRLF stays CRLF", "[CtrlStatus]\r\nSpeed=4\r\nCaption=2\r\n", "[CtrlStatus]\r\nSpeed=7\r\nCaption=2\r\n"},
        {"CRLF key added", "[CtrlStatus]\r\nCaption=2\r\n", "[CtrlStatus]\r\nCaption=2\r\nSpeed=7\r\n"},
        {"first of two keys", "[CtrlStatus]\nSpeed=1\nSpeed=2\n", "[CtrlStatus]\nSpeed=7\nSpeed=2\n"},
        {"other bytes untouched", "[CtrlStatus]\n\xb5\xc4=1\nSpeed=4 ; old\n", "[CtrlStatus]\n\xb5\xc4=1\nSpeed=7\n"},
        {"file ending in a bare CR after the header", "[CtrlStatus]\r", "[CtrlStatus]\r\nSpeed=7\n"},
        {"file ending in a bare CR after a key", "[CtrlStatus]\nCaption=2\r", "[CtrlStatus]\nCaption=2\r\nSpeed=7\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withValue(c.before, "CtrlStatus", "Speed", "7"), c.after) << c.name;
}

TEST(ProfileFile, WriteThenReadGivesTheValueBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Notara.ini");
    ASSERT_TRUE(writeString(path, "CtrlStatus", "Speed", "300"));
    ASSERT_TRUE(writeString(path, "CtrlStatus", "Caption", "16"));
    EXPECT_EQ(readString(path, "ctrlstatus", "speed"), QByteArray("300"));
    EXPECT_EQ(readString(path, "CtrlStatus", "Caption"), QByteArray("16"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[CtrlStatus]\nSpeed=300\nCaption=16\n"));
}

TEST(ProfileFile, RefusedWriteLeavesTheOldFileIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Notara.ini");
    const QByteArray old = "[CtrlStatus]\r\nSpeed=5\r\n";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const bool written = writeString(path, "CtrlStatus", "Speed", "7");
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    if (written && geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    EXPECT_FALSE(written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST(ProfileFile, MissingFolderRefusesTheWrite)
{
    EXPECT_FALSE(writeString("/nonexistent-notara-folder/Notara.ini", "CtrlStatus", "Speed", "7"));
    EXPECT_EQ(readString("/nonexistent-notara-folder/Notara.ini", "CtrlStatus", "Speed"), std::nullopt);
}
