// Where the settings file and the key map live: beside a copy whose folder the
// user can write, in the user's configuration folder for an installed copy.
// The folders are real; root, whom file modes do not stop, gets a folder
// marked immutable.
#include "app/MainWindow.h"
#include "app/Settings.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace notara::app;

namespace {

// The parent folder is made first, because config/Notara does not exist until something writes
// there. A failed ASSERT_TRUE leaves only this helper: the test is marked as failed but goes on.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// A file that cannot be opened reads as "(none)", so a missing file and an empty one look
// different in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

// Returns false when the folder cannot be opened or the file system refuses the flag calls.
// Callers take that as a reason to skip, not as a failure.
bool setImmutable(const QString& dir, bool on)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // The flags are read, changed in one bit and written back, so the folder's other attributes
    // stay as they were.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    // If reading the flags failed, nothing is written: flags would start from 0 and wipe the other
    // attributes.
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

// An executable's folder, and a home whose configuration folder is
// XDG_CONFIG_HOME, both under one temporary folder.
class Machine {
public:
    // The old values are saved in the initializer list, before the body replaces them.
    Machine()
        : m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
        , m_oldName(QCoreApplication::applicationName())
    {
        // The variable and the application name are both set because user() expects the files
        // under config/Notara/ in the temporary root.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("config"))));
        QCoreApplication::setApplicationName(QStringLiteral("Notara"));
        QDir().mkpath(programDir());
    }
    // Write access has to come back here: m_root deletes its tree after this body has run, and
    // entries cannot be removed from a folder that is still read-only.
    ~Machine()
    {
        // The same test of the user id as in makeProgramDirReadOnly, so the undo matches the way
        // the folder was locked.
        if (m_readOnly && ::geteuid() == 0)
            setImmutable(programDir(), false);
        else if (m_readOnly)
            QFile::setPermissions(programDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCoreApplication::setApplicationName(m_oldName);
        // qgetenv gives a null array for a variable that was not set. Such a variable is removed
        // again, not left behind as an empty one.
        if (m_oldConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    }
    // A copy would restore the environment and the application name a second time.
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    QString programDir() const { return m_root.filePath(QStringLiteral("bin")); }
    QString executable() const { return programDir() + QStringLiteral("/Notara"); }
    QString beside(const char* name) const { return programDir() + QLatin1Char('/') + QLatin1String(name); }
    QString user(const char* name) const
    {
        return m_root.filePath(QStringLiteral("config/Notara/")) + QLatin1String(name);
    }

    // The program's folder as an installed copy's: this process cannot write
    // to it.
    bool makeProgramDirReadOnly()
    {
        // m_readOnly records that the change was made, even if the check below finds the folder
        // still writable, so the destructor undoes it in that case too.
        m_readOnly = ::geteuid() == 0 ? setImmutable(programDir(), true)
                                      : QFile::setPermissions(programDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // A successful call does not prove the folder is locked, so access() is asked as well. On
        // false the tests skip.
        return m_readOnly && ::access(QFile::encodeName(programDir()).constData(), W_OK) != 0;
    }

private:
    QTemporaryDir m_root;
    QByteArray m_oldConfigHome;
    QString m_oldName;
    bool m_readOnly = false;
};

enum class Folder { Writable, ReadOnly, Missing };
enum class Where { Beside, User };

// One state of the disk and the places expected for it. The name becomes part of the test's name,
// so it has to be unique and made of letters and digits.
struct LocationCase {
    const char* name;
    Folder folder;
    bool besideExists;
    bool userExists;
    Where read;
    Where written;
};

class UserFiles : public ::testing::TestWithParam<LocationCase> { };

TEST_P(UserFiles, SettingsAndKeyMapFollowTheFolderThatCanBeWritten)
{
    const LocationCase& c = GetParam();
    Machine machine;
    QString exe = machine.executable();
    // bin/gone is never created, since the one case with a missing folder has besideExists false;
    // writeFile would make the folder.
    if (c.folder == Folder::Missing)
        exe = machine.programDir() + QStringLiteral("/gone/Notara");
    const QString dir = QFileInfo(exe).path();
    // Both files get the same layout, and their contents name the place they lie in.
    for (const char* name : {"Notara.ini", "keymap.conf"}) {
        if (c.besideExists)
            writeFile(dir + QLatin1Char('/') + QLatin1String(name), "beside");
        if (c.userExists)
            writeFile(machine.user(name), "user");
    }
    // Locking comes after the files are written, because a locked folder would not take them.
    if (c.folder == Folder::ReadOnly && !machine.makeProgramDirReadOnly())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";

    auto expected = [&](Where where, const char* name) {
        return where == Where::Beside ? dir + QLatin1Char('/') + QLatin1String(name) : machine.user(name);
    };
    // This path is beside the executable in every case; the two functions below turn it into the
    // place to use. For installedWithSystemFiles, reading gives bin/Notara.ini and writing gives
    // config/Notara/Notara.ini.
    const QString ini = settingsPathFor(exe);
    EXPECT_EQ(userFileToRead(ini), expected(c.read, "Notara.ini"));
    EXPECT_EQ(userFileToWrite(ini), expected(c.written, "Notara.ini"));
    // keymapPathFor has already made the choice, so its result is compared with the place for
    // reading.
    EXPECT_EQ(keymapPathFor(exe), expected(c.read, "keymap.conf"));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UserFiles,
    ::testing::Values(
        // A copy in a folder of its own keeps its files there, whatever the
        // user's configuration folder holds.
        LocationCase{"portable", Folder::Writable, false, false, Where::Beside, Where::Beside},
        LocationCase{"portableWithUserFiles", Folder::Writable, true, true, Where::Beside, Where::Beside},
        // An installed copy reads what an administrator put beside it until
        // the user has files of their own.
        LocationCase{"installed", Folder::ReadOnly, false, false, Where::Beside, Where::User},
        LocationCase{"installedWithSystemFiles", Folder::ReadOnly, true, false, Where::Beside, Where::User},
        LocationCase{"installedWithUserFiles", Folder::ReadOnly, true, true, Where::User, Where::User},
        LocationCase{"folderGone", Folder::Missing, false, true, Where::User, Where::User}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing action counts as not checked, so a wrong name fails an EXPECT_TRUE instead of
// crashing.
bool checked(MainWindow& form, const char* name)
{
    auto* action = form.findChild<QAction*>(QLatin1String(name));
    return action && action->isChecked();
}

TEST(UserFiles, InstalledCopyStartsFromTheSystemFileAndKeepsTheUsersChoices)
{
    Machine machine;
    notara::testing::FakePlatform fake;
    fake.platform.executablePath = machine.executable();
    // The first line is a marker: it must stay in the system file and does not turn up in the
    // user's file.
    const QByteArray system = "; from the administrator\n[CtrlStatus]\nSpeed=7\nCaption=3\n";
    writeFile(machine.beside("Notara.ini"), system);
    if (!machine.makeProgramDirReadOnly())
        GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    {
        // The block ends the window's life, and the settings are written at that point.
        MainWindow form(fake.platform);
        EXPECT_TRUE(checked(form, "speed7Seconds"));
        EXPECT_TRUE(checked(form, "chapterTrebleAndBass"));
        form.findChild<QAction*>(QStringLiteral("speed2Seconds"))->trigger();
    }
    EXPECT_TRUE(fake.dialogs.shown.empty()) << "no error box at close";
    // Speed is the new choice, while Caption=3 was merely read from the system file, yet both are
    // written: the user's file stands on its own.
    EXPECT_EQ(readFile(machine.user("Notara.ini")), QByteArray("[CtrlStatus]\nSpeed=2\nCaption=3\n"));
    EXPECT_EQ(readFile(machine.beside("Notara.ini")), system);

    MainWindow next(fake.platform);
    EXPECT_TRUE(checked(next, "speed2Seconds")) << "the user's file wins over the system one";
    EXPECT_TRUE(checked(next, "chapterTrebleAndBass"));
}

} // namespace
