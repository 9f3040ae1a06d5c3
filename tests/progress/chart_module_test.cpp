// The progress window's charts from their module, and the window without it.

#include "progress/ChartModule.h"
#include "progress/HistoryDatabase.h"
#include "progress/ProgressWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace notara::progress;

namespace {

// Each test gets a temporary folder of its own, holding a history file with a schema but no runs.
class ChartModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Constructing the object is enough to create the file. It goes out of scope here, so its
        // connection is closed before a window opens the same path.
        HistoryDatabase db(path());
    }
    QString path() const { return dir.filePath(QStringLiteral("history.sqlite")); }

    // The class of the window's child so named, or empty when it has none.
    static QString classOf(const ProgressWindow& window, const char* name)
    {
        const auto* child = window.findChild<QWidget*>(QString::fromLatin1(name));
        return child ? QString::fromLatin1(child->metaObject()->className()) : QString();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ChartModuleTest, TheWindowShowsTheModulesCharts)
{
    // The module is declared before the window, so it is destroyed after it and outlives the
    // charts it supplied.
    ChartModule module({QStringLiteral(NOTARA_CHART_MODULE_DIR)});
    ProgressWindow window(path(), &module);
    window.show();
    EXPECT_EQ(classOf(window, "chart"), QStringLiteral("notara::progress::ProgressChart"));
    EXPECT_EQ(classOf(window, "readingChart"), QStringLiteral("notara::progress::ReadingChart"));
    window.refresh();
}

TEST_F(ChartModuleTest, WithoutAUsableModuleTheWindowShowsTheRest)
{
    QTemporaryDir damagedDir;
    ASSERT_TRUE(damagedDir.isValid());
    QFile damaged(damagedDir.filePath(QLatin1String(ChartModuleFile)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows, and the E
    // would be read as part of it.
    damaged.write("\x7f"
                  "ELF but nothing more");
    damaged.close();
    QTemporaryDir empty;
    for (const QString& folder : {damagedDir.path(), empty.path()}) {
        ChartModule module({folder});
        ProgressWindow window(path(), &module);
        window.show();
        window.refresh();
        EXPECT_TRUE(classOf(window, "chart").isEmpty()) << folder.toStdString();
        EXPECT_TRUE(classOf(window, "readingChart").isEmpty());
        // The heat map must still be found, which shows that the empty names above come from
        // missing charts and not from a failed lookup.
        EXPECT_FALSE(classOf(window, "heatMap").isEmpty());
    }
}
