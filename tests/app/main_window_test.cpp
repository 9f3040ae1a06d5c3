/*
 * Builds the whole main window on a faked platform and checks its layout, menus, timers, message
 * boxes and keyboard focus as a user would meet them. Each window test makes a FakePlatform first
 * and a MainWindow on top of it, finds widgets, actions and timers by object name, drives them,
 * then reads the result from the window or from what the fake recorded in its dialogs and links.
 * Object names are therefore part of the contract: renaming one breaks the lookups here. Slide
 * ticks, note advances and update notices are called directly, so those steps do not depend on
 * waiting for a timer.
 */
#include "app/ApplicationTitle.h"
#include "core/Error.h"
#include "widgets/PictureBox.h"
#include "app/MainWindow.h"
#include "drill/NoteNamePanel.h"
#include "midi/MidiConnection.h"
#include "app/HelpActions.h"
#include "app/MainMenus.h"
#include "drill/PracticePanel.h"
#include "drill/NotePictures.h"
#include "keyboard/KeyNameSlide.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::DialogIcon;
using notara::app::MainWindow;
using notara::testing::FakePlatform;

namespace {

// A missing name is recorded as a failure that quotes it, and null is returned. EXPECT_NE is used
// because gtest's ASSERT macros need a function returning void, so callers that use the result at
// once rely on the name being right.
QAction* action(MainWindow& form, const char* name)
{
    auto* found = form.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Finds a child by type as well as by name: asking for a QLabel fails when the name belongs to
// another kind of widget. The default T fits checks that need only geometry, visibility or focus.
template <typename T = QWidget>
T* control(MainWindow& form, const char* name)
{
    auto* found = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

// One screen size and the geometry the window must choose for it. Left and top are the window's
// place on that screen; the two heights are in pixels and vary with the size class.
struct ScreenCase {
    QSize screen;
    int sizeClass;
    int width;
    int left;
    int top;
    int whiteKeyHeight;
    int stripHeight;
};

class MainWindowOnScreen : public ::testing::TestWithParam<ScreenCase> { };

// Runs once per ScreenCase. It first checks the window as it opens, then plays the name panel's
// slide to its end and checks that the controls still fit.
TEST_P(MainWindowOnScreen, SizeClassWidthPlaceAndScoreColumn)
{
    const ScreenCase c = GetParam();
    // Declared before the window so that it is destroyed after it; the window is built on
    // fake.platform.
    FakePlatform fake(c.screen);
    MainWindow form(fake.platform);
    EXPECT_EQ(form.sizeClass(), c.sizeClass);
    EXPECT_EQ(form.width(), c.width);
    EXPECT_EQ(form.x(), c.left);
    EXPECT_EQ(form.y(), c.top);
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the frame is fixed";
    // The score column is placed from the right edge, so its offsets stay the same in each size
    // class: at width 1152 the counts start at 972 and the icons at 1092, at width 800 at 620 and
    // 740.
    EXPECT_EQ(control<QLabel>(form, "rightCount")->x(), c.width - 180);
    EXPECT_EQ(control<QLabel>(form, "wrongCount")->x(), c.width - 180);
    EXPECT_EQ(control(form, "rightIcon")->x(), c.width - 60);
    EXPECT_EQ(control(form, "wrongIcon")->x(), c.width - 60);

    // The client area ends at the keys' bottom edge, the strip hidden below it.
    const notara::keyboard::KeyboardView* keys = form.pianoKeyboard().view();
    // An ASSERT, because the view is dereferenced just below.
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(form.pianoKeyboard().skin().sizes().whiteHeight, c.whiteKeyHeight);
    EXPECT_EQ(keys->parentWidget(), form.clientArea());
    // QRect::right() is left + width - 1, so the + 1 turns the right edge of key 96 into the width
    // of the view. The view starts 330 pixels down and ends exactly where its last key ends.
    EXPECT_EQ(keys->geometry(), QRect(0, 330, keys->keyRect(96).right() + 1, c.whiteKeyHeight));
    EXPECT_LE(keys->width(), c.width);
    EXPECT_EQ(form.clientArea()->height(), 330 + c.whiteKeyHeight);
    // The strip's height is not read directly: it is the difference between the window's tall and
    // short heights. The next check shows that the window opens at the short one.
    EXPECT_EQ(form.keyNameSlide().tallHeight() - form.keyNameSlide().shortHeight(), c.stripHeight);
    EXPECT_EQ(form.height(), form.keyNameSlide().shortHeight());
    EXPECT_TRUE(fake.dialogs.shown.empty());

    // With the panel open, every control lies inside the window and none
    // overlaps another.
    auto* slide = form.findChild<QTimer*>(QStringLiteral("namePanelSlideTimer"));
    // No event loop runs here, so the slide timer never fires by itself and its ticks are played
    // by hand. The limit of 100 keeps a slide that never stops its timer from hanging the test.
    for (int tick = 0; tick < 100 && slide->isActive(); ++tick)
        form.noteNamePanel().onSlideTick();
    // With the panel fully open the two pictures stand 272 pixels apart, as the slide moves each
    // of them 136 pixels from the shared centre.
    EXPECT_EQ(control(form, "namePicture")->x() - control(form, "staffPicture")->x(), 272);
    const QStringList names = {"staffPicture", "namePicture", "namePanelButton", "startButton", "answerMark",
                               "rightCount", "wrongCount", "rightIcon", "wrongIcon", "midiStatus"};
    // The right edge is checked for each name, the mark included. QRect::right() is the last pixel
    // inside, hence the limit of width - 1.
    for (const QString& a : names) {
        const QRect ra = form.findChild<QWidget*>(a)->geometry();
        EXPECT_LE(ra.right(), c.width - 1) << a.toStdString();
        for (const QString& b : names) {
            // Comparing names with < takes each pair once and never a widget with itself. The
            // answer mark is left out of the overlap check, so it may lie over another control.
            if (a < b && !(a == "answerMark" || b == "answerMark")) {
                EXPECT_FALSE(ra.intersects(form.findChild<QWidget*>(b)->geometry()))
                    << a.toStdString() << " overlaps " << b.toStdString();
            }
        }
    }
}

// The rows sit on both sides of a class boundary: a screen 1152 wide still gets class 0, one 1151
// wide drops to class 1 and a window of 1024. Left is half the spare width rounded down, so (1280
// - 1152) / 2 = 64 and (1151 - 1024) / 2 = 63. Top fits (screen height - 554) / 2 in all five
// rows, for example 235 for 1024 and 23 for 600, so it does not depend on the size class.
INSTANTIATE_TEST_SUITE_P(Screens, MainWindowOnScreen,
                         ::testing::Values(ScreenCase{{1280, 1024}, 0, 1152, 64, 235, 132, 43},
                                           ScreenCase{{1152, 864}, 0, 1152, 0, 155, 132, 43},
                                           ScreenCase{{1151, 864}, 1, 1024, 63, 155, 116, 38},
                                           ScreenCase{{1024, 768}, 1, 1024, 0, 107, 116, 38},
                                           ScreenCase{{800, 600}, 2, 800, 0, 23, 91, 30}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so the size is written in the form screen1280x1024.
                             return QStringLiteral("screen%1x%2").arg(info.param.screen.width()).arg(info.param.screen.height()).toStdString();
                         });

// Looks at a window that has been built but never shown, before any run has started.
TEST(MainWindow, TitleFrameAndIdleState)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Notarav1.0 Beta"));
    EXPECT_EQ(notara::app::applicationTitle(), QStringLiteral("Notarav1.0 Beta"));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(control<QLabel>(form, "rightCount")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>(form, "wrongCount")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLabel>(form, "midiStatus")->text(), notara::midi::MidiConnection::noKeyboardText())
        << "no MIDI device at all";
    // isVisible() is false for any child of a window that is not shown, so isHidden() is the one
    // that tells whether the mark itself was hidden.
    EXPECT_TRUE(control(form, "answerMark")->isHidden());
    EXPECT_EQ(control<notara::widgets::PictureBox>(form, "staffPicture")->picture(),
              notara::drill::loadNotePicture(QStringLiteral("STOP")));
    EXPECT_EQ(control<notara::widgets::PictureBox>(form, "namePicture")->picture(),
              notara::drill::loadNotePicture(QStringLiteral("START")));

    // A timer's object name and the interval in milliseconds it must have right after
    // construction.
    struct TimerCase {
        const char* name;
        int interval;
    };
    // The first element names its type so that the compiler can deduce the list; the others may
    // then be bare braces. The 3000 of answerTimer is its idle value: at the default speed of 4
    // seconds a run sets it to 4000 when the first note comes.
    for (const TimerCase t : {TimerCase{"namePanelSlideTimer", 5}, {"keyNameSlideTimer", 8}, {"answerTimer", 3000},
                              {"advanceTimer", 200}, {"hotPlugRetryTimer", 1000}}) {
        auto* timer = form.findChild<QTimer*>(QLatin1String(t.name));
        ASSERT_NE(timer, nullptr) << t.name;
        EXPECT_EQ(timer->interval(), t.interval) << t.name;
        EXPECT_EQ(timer->timerType(), Qt::PreciseTimer) << t.name;
        // The name panel opens by itself at start-up, so its slide timer is already running. The
        // other timers must wait until something starts them.
        if (QLatin1String(t.name) != QLatin1String("namePanelSlideTimer")) {
            EXPECT_FALSE(timer->isActive()) << t.name;
        }
    }
}

// Compares the whole menu bar, order and separators included, so adding, moving or renaming an
// item means changing this table too.
TEST(MainWindow, MenuBarItemsInOrder)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    struct MenuCase {
        const char* menu;
        const char* caption;
        QStringList items; // "-" for a separator, else "name:caption"
    };
    // For an entry that opens a submenu, such as lineLengthMenu, only the entry itself is listed;
    // what the submenu holds is not compared here.
    const MenuCase menus[] = {
        {"fileMenu", "文件", {"startAction:开始练习", "stopAction:停止练习", "-", "exitAction:退出"}},
        {"chapterMenu", "章节练习",
         {"chapterAllClefs:全部谱号", "-", "chapterBassClef:低音谱号练习", "chapterTrebleClef:高音谱号练习",
          "chapterTrebleAndBass:高音+低音", "chapterTrebleAccidentals:高音+变调", "chapterBassAccidentals:低音+变调", "-",
          "chapterGreatOctave:大字组练习", "chapterSmallOctave:小字组练习", "chapterOneLineOctave:小字一组",
          "chapterTwoLineOctave:小字二组", "chapterThreeLineOctave:小字三组", "chapterFourLineOctave:小字四组", "-",
          "chapterWeakNotes:薄弱音符练习"}},
        {"speedMenu", "速度设置",
         {"speed2Seconds:2秒", "speed3Seconds:3秒", "speed4Seconds:4秒", "speed5Seconds:5秒", "speed6Seconds:6秒",
          "speed7Seconds:7秒", "speed8Seconds:8秒", "speed9Seconds:9秒", "speed300Seconds:300秒"}},
        {"viewMenu", "视图",
         {"keyNamesAction:显示键盘唱名", "namePanelAction:显示唱名窗口", "-", "progressAction:学习进度"}},
        {"practiceMenu", "练习方式",
         {"practiceSingleNotes:单音练习", "practiceReadingLines:读谱行", "practiceMinuteTest:一分钟测试", "-",
          "lineLengthMenu:每行音符数", "lineKeyMenu:调号", "readAheadMenu:提前读谱"}},
        {"helpMenu", "帮助",
         {"contraOctaveAction:哪里是大字一组", "-", "checkUpdatesAction:检查更新", "aboutAction:关于"}},
    };
    const QList<QAction*> bar = form.menuBar()->actions();
    // An ASSERT, because the loop below indexes the bar by the table's size and would run past the
    // end of a shorter one.
    ASSERT_EQ(bar.size(), int(std::size(menus)));
    for (int m = 0; m < int(std::size(menus)); ++m) {
        SCOPED_TRACE(menus[m].menu);
        // This is the object name of the action on the bar, not of the QMenu. Qt does not copy one
        // to the other, so the action needs the name itself.
        EXPECT_EQ(bar[m]->objectName(), QLatin1String(menus[m].menu));
        // The captions are UTF-8 and must be decoded as such; QLatin1String, good enough for the
        // ASCII object names, would garble them.
        EXPECT_EQ(bar[m]->text(), QString::fromUtf8(menus[m].caption));
        EXPECT_TRUE(bar[m]->isEnabled());
        QStringList items;
        for (QAction* item : bar[m]->menu()->actions()) {
            items << (item->isSeparator() ? QStringLiteral("-") : item->objectName() + ':' + item->text());
            // No item has a shortcut, so giving one to an item fails here.
            EXPECT_TRUE(item->shortcut().isEmpty());
        }
        EXPECT_EQ(items, menus[m].items);
    }
}

// Checks the data each menu item carries, the choices set at start-up, and that a choice both
// moves the mark within its group and reaches the practice run.
TEST(MainWindow, RadioGroupsTagsAndToggles)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    using notara::drill::Chapter;
    const std::pair<const char*, QVariant> tags[] = {
        {"chapterAllClefs", QVariant::fromValue(Chapter::AllNotes)},
        {"chapterTrebleClef", QVariant::fromValue(Chapter::TrebleNaturals)},
        {"chapterBassAccidentals", QVariant::fromValue(Chapter::BassWithAccidentals)},
        {"chapterGreatOctave", QVariant::fromValue(Chapter::GreatOctave)},
        {"chapterFourLineOctave", QVariant::fromValue(Chapter::FourLineOctave)},
        {"speed2Seconds", 2}, {"speed9Seconds", 9}, {"speed300Seconds", 300}};
    for (const auto& [name, tag] : tags)
        EXPECT_EQ(action(form, name)->data(), tag) << name;
    EXPECT_TRUE(action(form, "chapterAllClefs")->isChecked());
    EXPECT_TRUE(action(form, "speed4Seconds")->isChecked());
    EXPECT_FALSE(action(form, "keyNamesAction")->isChecked());
    EXPECT_TRUE(action(form, "namePanelAction")->isChecked());
    EXPECT_FALSE(action(form, "contraOctaveAction")->isEnabled());

    // Triggered twice on purpose: choosing the item that is already marked must leave it marked,
    // not switch it off and leave the group without a choice.
    action(form, "speed5Seconds")->trigger();
    action(form, "speed5Seconds")->trigger();
    EXPECT_TRUE(action(form, "speed5Seconds")->isChecked());
    EXPECT_FALSE(action(form, "speed4Seconds")->isChecked());
    EXPECT_EQ(form.practiceRun().speedSeconds(), 5);

    action(form, "chapterTwoLineOctave")->trigger();
    EXPECT_TRUE(action(form, "chapterTwoLineOctave")->isChecked());
    EXPECT_FALSE(action(form, "chapterAllClefs")->isChecked());
    EXPECT_EQ(form.practiceRun().chapter(), Chapter::TwoLineOctave);
}

TEST(MainWindow, RunningStateSwitchesTheFileMenu)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    // Reads start, stop and exit in that order, so one comparison covers all three. The exit item
    // goes grey during a run together with start.
    const auto enabled = [&] {
        return std::tuple(action(form, "startAction")->isEnabled(), action(form, "stopAction")->isEnabled(),
                          action(form, "exitAction")->isEnabled());
    };
    EXPECT_EQ(enabled(), std::tuple(true, false, true));
    // Set on the menus directly, with no run started, so only the menus' own switching is tested
    // here.
    form.menus().setRunning(true);
    EXPECT_EQ(enabled(), std::tuple(false, true, false));
    form.menus().setRunning(false);
    EXPECT_EQ(enabled(), std::tuple(true, false, true));
}

TEST(MainWindow, ErrorInAHandlerIsShownAndTheProgramCarriesOn)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    // runReporting must catch the error and return, or the second call would never be reached. The
    // first text has no full stop and gets one in the box; the second ends with one already and
    // stays as it is.
    notara::runReporting(form.errorReporter(), [] { throw notara::Error(QStringLiteral("Invalid device ID")); });
    notara::runReporting(form.errorReporter(),
                         [] { throw notara::Error(QStringLiteral("Unable to write to /x/Notara.ini.")); });
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    EXPECT_EQ(fake.dialogs.shown[0],
              (notara::app::RecordingDialogs::Shown{"Notarav1.0 Beta", "Invalid device ID.", DialogIcon::Error}));
    EXPECT_EQ(fake.dialogs.shown[1].text, QStringLiteral("Unable to write to /x/Notara.ini."));
}

// A box shown before any window has been built carries the same title.
TEST(MainWindow, BoxesCarryTheTitleBeforeTheWindowExists)
{
    notara::app::RecordingDialogs dialogs;
    // Only the dialogs and the text are handed over, so the caption has to come from
    // showPlainMessage itself.
    notara::app::showPlainMessage(dialogs, QStringLiteral("更新正在进行中..."));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Notarav1.0 Beta"));
}

TEST(MainWindow, ExitClosesTheWindow)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    // The window must be visible first, otherwise the last check would hold without the exit item
    // doing anything.
    form.show();
    ASSERT_TRUE(form.isVisible());
    action(form, "exitAction")->trigger();
    EXPECT_FALSE(form.isVisible());
}

TEST(MainWindow, PicturesOpenTheShopAlsoDuringARun)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.show();
    form.practiceRun().start();
    form.practiceRun().onAdvance();
    // A window that has never been shown may have no native handle yet, so this comes after
    // show(). Clicks sent to the QWindow pass through Qt's own search for the widget under the
    // mouse, unlike clicks sent straight to a widget.
    QWindow* window = form.windowHandle();
    auto* staff = control(form, "staffPicture");
    const QPoint at = staff->mapTo(&form, QPoint(100, 100));
    QTest::mouseMove(window, at);
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    auto* slide = form.findChild<QTimer*>(QStringLiteral("namePanelSlideTimer"));
    // Finishes the slide so that the name picture is clear of the staff picture. Its position is
    // mapped only afterwards, since the slide changes it.
    for (int tick = 0; tick < 100 && slide->isActive(); ++tick)
        form.noteNamePanel().onSlideTick();
    auto* name = control(form, "namePicture");
    const QPoint nameAt = name->mapTo(&form, QPoint(100, 100));
    QTest::mouseMove(window, nameAt);
    QTest::mouseClick(window, Qt::LeftButton, {}, nameAt);
    // The order matters: the staff picture opens the first address and the name picture the
    // second.
    EXPECT_EQ(fake.links.opened, QStringList({"https://shop.example.com/?asker=Notara",
                                              "https://item.example.com/item.htm?id=100000&asker=Notara"}));
    EXPECT_TRUE(form.practiceRun().isRunning()) << "the run goes on";
}

TEST(MainWindow, UpdateNoticeShownOncePerMessageAfterARequest)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    // A finished update that nobody asked for stays silent. After that, two requests followed by
    // two finished updates still give a single box.
    form.helpActions().onUpdateDone();
    EXPECT_TRUE(fake.dialogs.shown.empty()) << "no request, nothing shown";
    action(form, "checkUpdatesAction")->trigger();
    action(form, "checkUpdatesAction")->trigger();
    EXPECT_TRUE(fake.dialogs.shown.empty()) << "the request itself shows nothing";
    form.helpActions().onUpdateDone();
    form.helpActions().onUpdateDone();
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0],
              (notara::app::RecordingDialogs::Shown{"Notarav1.0 Beta", "更新完成，已经是最新版本了！", DialogIcon::None}));
}

// The window opens ready for its main action: Space starts a run, and Tab
// reaches the name-panel button and comes back.
TEST(MainWindow, OpensWithTheStartButtonFocused)
{
    FakePlatform fake;
    MainWindow form(fake.platform);
    form.show();
    // Qt reports a focus widget only while one of the application's windows is active, so the test
    // waits for that before asking.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* start = control(form, "startButton");
    EXPECT_EQ(QApplication::focusWidget(), start);
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_TRUE(form.practiceRun().isRunning());
    // The same button stops the run, and it must keep the focus through both presses for the Tab
    // below to start from it.
    QTest::keyClick(start, Qt::Key_Space);
    EXPECT_FALSE(form.practiceRun().isRunning());
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control(form, "namePanelButton"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), start);
}
