/*
 * Pins down how settings text is parsed, searched and rewritten. Number parsing, lookup and
 * rewriting are checked on literal text in memory; the calls that take a path then run against
 * files in temporary folders. The last tests make writes fail, and where an old file exists its
 * bytes must survive. When the tests run as root, a helper forks a child that gives up root before
 * writing and passes the outcome back through its exit status.
 */
#include "core/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace notara::profile;

TEST(ProfileFile, ParsesIntegersAsTheSettingsReaderDoes)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Decimal text must fit a signed 32-bit int, so 2147483648 yields nothing, while hex may fill
    // all 32 bits and wraps, so 0xFFFFFFFF gives -1. Leading spaces are skipped, but a leading tab
    // or a trailing space refuses the whole text. The lowest int is spelled as a subtraction
    // because 2147483648 does not fit an int literal.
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
    // The 99 shows that the section is respected, the 7 must come back without its spaces, and the
    // later 8 shows that the first of two equal keys wins. The quotes around the 4 are dropped.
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
    // A replaced line takes the caller's spelling of the key and loses whatever followed the old
    // value, such as "; old". A new key goes after the section's last entry, ahead of the blank
    // line. CRLF files get CRLF, but after a final bare CR, which is completed to CRLF, the added
    // line ends in a plain LF.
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
    // The second write has to find the section the first one created and add to it; a second
    // header would show in the raw bytes compared below.
    ASSERT_TRUE(writeString(path, "CtrlStatus", "Caption", "16"));
    EXPECT_EQ(readString(path, "ctrlstatus", "speed"), QByteArray("300"));
    EXPECT_EQ(readString(path, "CtrlStatus", "Caption"), QByteArray("16"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[CtrlStatus]\nSpeed=300\nCaption=16\n"));
}

namespace {

// The write as the owner of the folder and its file. Root writes into a
// read-only folder all the same, so as root the folder and the file are
// handed to another account, and the write runs in a child that has become it.
std::optional<bool> writeAsOwner(const QString& folder, const QString& path)
{
    if (::geteuid() != 0)
        return writeString(path, "CtrlStatus", "Speed", "7");
    constexpr uid_t Nobody = 65534;
    for (const QString& owned : {folder, path}) {
        if (::chown(QFile::encodeName(owned).constData(), Nobody, Nobody) != 0)
            return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        // The groups are changed before the user, because after setuid the child no longer has the
        // right to change them. Status 2 keeps a failed switch apart from a refused write. _exit
        // skips the exit handlers and buffered output the child inherited from the test process.
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        ::_exit(writeString(path, "CtrlStatus", "Speed", "7") ? 1 : 0);
    }
    int status = 0;
    // Polling every 10 ms for about five seconds keeps a hung child from stalling the tests.
    // Status 1 becomes true and 0 false; status 2 or death by a signal gives no value.
    for (int waited = 0; waited < 5000; waited += 10) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) && WEXITSTATUS(status) < 2 ? std::optional<bool>(WEXITSTATUS(status) == 1)
                                                                 : std::nullopt;
        ::usleep(10'000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return std::nullopt;
}

} // namespace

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
    // Only the folder loses its write permission; the file keeps its own mode, so the refusal has
    // to come from the folder.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const std::optional<bool> written = writeAsOwner(dir.path(), path);
    // Restored before any assertion can leave the test, so that the temporary folder can still be
    // emptied and removed.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ASSERT_TRUE(written.has_value()) << "the write did not run";
    EXPECT_FALSE(*written);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // Hidden entries are counted too, so a leftover whose name starts with a dot would also show
    // up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
    // The same writer gets through once the folder may be written: it was
    // the folder that refused.
    EXPECT_EQ(writeAsOwner(dir.path(), path), std::optional<bool>(true));
}

TEST(ProfileFile, MissingFolderRefusesTheWrite)
{
    EXPECT_FALSE(writeString("/nonexistent-notara-folder/Notara.ini", "CtrlStatus", "Speed", "7"));
    EXPECT_EQ(readString("/nonexistent-notara-folder/Notara.ini", "CtrlStatus", "Speed"), std::nullopt);
}
