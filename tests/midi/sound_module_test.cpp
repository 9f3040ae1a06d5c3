/*
 * Runs the sound backend against folders with a working module, a damaged one or none, and checks
 * what it still answers. The folders go to the constructor, and the first that holds a module file
 * decides the outcome, even when that file cannot be loaded. Without a usable module the calls
 * still work, but find no devices and leave a text in loadError. Preparation can run on another
 * thread; later calls and the destructor wait for it.
 */
#include "midi/SoundModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace notara::midi;

namespace {

// Without its module the backend is a silent one with no devices: every call
// answers, nothing throws, nothing is opened.
void expectSilent(SoundModule& backend)
{
    EXPECT_TRUE(backend.inputNames().isEmpty());
    EXPECT_TRUE(backend.outputNames().isEmpty());
    EXPECT_EQ(backend.mapperName(), QStringLiteral("MIDI Mapper"));
    EXPECT_FALSE(backend.openOutput(-1));
    EXPECT_FALSE(backend.openOutput(0));
    EXPECT_FALSE(backend.openInput(0, [](std::span<const std::uint8_t>, double) {}));
    const std::uint8_t noteOn[] = {0x90, 0x3C, 0x7F};
    // Sending with no output open must be quiet here: an exception would fail the test.
    backend.sendOutput(noteOn);
    backend.closeOutput();
    backend.closeInput();
    // Checked after the other calls, so a load put off until first use has been tried by now.
    EXPECT_FALSE(backend.loadError().isEmpty());
}

} // namespace

TEST(SoundModule, MissingModuleLeavesASilentBackend)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SoundModule backend({empty.path()});
    expectSilent(backend);
}

TEST(SoundModule, DamagedModuleLeavesASilentBackend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile damaged(dir.filePath(QLatin1String(SoundModuleFile)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit after it, and the E of ELF
    // would become part of the number.
    damaged.write("\x7f" "ELF but nothing more");
    // Closing writes the buffered bytes out, so the backend finds the damaged content and not an
    // empty file.
    damaged.close();
    SoundModule backend({dir.path()});
    expectSilent(backend);
}

TEST(SoundModule, ClosingBeforeAnyUseLoadsNothing)
{
    SoundModule backend({QStringLiteral(NOTARA_SOUND_MODULE_DIR)});
    backend.closeOutput();
    backend.closeInput();
    EXPECT_TRUE(backend.loadError().isEmpty());
}

TEST(SoundModule, LoadsTheBuiltModuleFromItsDirectory)
{
    SoundModule backend({QStringLiteral(NOTARA_SOUND_MODULE_DIR)});
    const QStringList outputs = backend.outputNames();
    EXPECT_TRUE(backend.loadError().isEmpty()) << qPrintable(backend.loadError());
    ASSERT_FALSE(outputs.isEmpty());
    EXPECT_EQ(outputs.first(), QStringLiteral("Notara GM Synth"));
    EXPECT_EQ(backend.mapperName(), QStringLiteral("MIDI Mapper"));
}

// A copy of the executable finds nothing beside itself and takes the build
// folder's module; a module that is there, damaged or not, is the one used.
TEST(SoundModule, LoadsFromTheFirstFolderThatHoldsTheModule)
{
    QTemporaryDir empty;
    QTemporaryDir damagedDir;
    ASSERT_TRUE(empty.isValid() && damagedDir.isValid());
    QFile damaged(damagedDir.filePath(QLatin1String(SoundModuleFile)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x7f" "ELF but nothing more");
    damaged.close();
    const QString built = QStringLiteral(NOTARA_SOUND_MODULE_DIR);
    struct Case {
        const char* name;
        QStringList folders;
        bool loads;
    };
    // A folder without the file and an empty folder name are passed over. A damaged file ends the
    // search, so the third case fails although the build folder comes next.
    for (const Case& c : {Case{"nothing beside, then the build", {empty.path(), built}, true},
                          Case{"no folder given first", {QString(), built}, true},
                          Case{"damaged beside, then the build", {damagedDir.path(), built}, false},
                          Case{"the build, then damaged", {built, damagedDir.path()}, true}}) {
        SCOPED_TRACE(c.name);
        SoundModule backend(c.folders);
        EXPECT_EQ(backend.outputNames().isEmpty(), !c.loads);
        EXPECT_EQ(backend.loadError().isEmpty(), c.loads) << qPrintable(backend.loadError());
    }
}

TEST(SoundModule, PreparesOnAThreadOfItsOwnAndCallsWaitForIt)
{
    struct Case {
        const char* name;
        bool withModule;
    };
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    for (const Case& c : {Case{"built module", true}, Case{"no module", false}}) {
        SCOPED_TRACE(c.name);
        SoundModule backend({c.withModule ? QStringLiteral(NOTARA_SOUND_MODULE_DIR) : empty.path()});
        std::promise<std::thread::id> doneOn;
        backend.prepareInBackground([&doneOn] { doneOn.set_value(std::this_thread::get_id()); });
        // Asked at once: waits for the preparation rather than racing it.
        const QStringList outputs = backend.outputNames();
        // Waits until the callback has run, then checks that it ran on another thread. It must run
        // without a module too, or this would wait forever. The wait also matters for doneOn,
        // which is destroyed before the backend.
        EXPECT_NE(doneOn.get_future().get(), std::this_thread::get_id());
        EXPECT_EQ(backend.loadError().isEmpty(), c.withModule);
        EXPECT_EQ(outputs.isEmpty(), !c.withModule);
    }
}

TEST(SoundModule, GoingAwayWhilePreparingFinishesItFirst)
{
    // Declared outside the block so that it outlives the backend, and atomic because the callback
    // counts on another thread.
    std::atomic<int> done{0};
    {
        SoundModule backend({QStringLiteral(NOTARA_SOUND_MODULE_DIR)});
        backend.prepareInBackground([&done] { ++done; });
    }
    // Leaving the block destroyed the backend, which must have let the preparation finish and call
    // back exactly once.
    EXPECT_EQ(done.load(), 1);
}
