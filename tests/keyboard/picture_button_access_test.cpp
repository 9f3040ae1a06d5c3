// The picture buttons and the piano's keys as assistive tools and the
// keyboard meet them: roles, names that follow the run and the panel, the
// pressed state, Space and Enter, and a Tab order that holds the run's two
// buttons and none of the keys.
#include "drill/NoteNamePanel.h"
#include "drill/PracticePanel.h"
#include "drill/PracticeRun.h"
#include "drill/PracticeTimers.h"
#include "drill/RandomSource.h"
#include "keyboard/KeyboardView.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace notara;
using widgets::PictureButton;

namespace {

// Qt keeps the returned interface in its own cache, so callers must not delete it. A null widget
// gives a null interface.
QAccessibleInterface* accessible(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* face = accessible(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
}

// The practice panel and the piano in a plain window, with a run behind the
// start button and the name panel behind its button, as the main window
// wires them.
struct PanelRig {
    // Members are built from top to bottom and later ones take earlier ones by reference: the
    // output needs the backend, the panel needs the window and the piano, and the run needs the
    // random source, the timers and the panel. Destruction runs the other way, so the run goes
    // before the things it refers to. Keep this order when adding members.
    notara::testing::FakeMidiBackend backend;
    midi::MidiOutputPort output{backend};
    QWidget window;
    // Declared before the piano because the piano's error callback appends here.
    QStringList errors;
    // One entry for each call of the judge callback, in call order: the note and the way it was
    // answered.
    std::vector<std::pair<int, notara::AnswerInput>> judged;
    keyboard::PianoKeyboard piano{output, [this](const QString& e) { errors << e; }};
    drill::PracticePanel panel{&window, piano};
    drill::FixedSeedRandom random{7};
    drill::PracticeTimers timers;
    drill::PracticeRun run{random, timers, panel};

    // Loads the skin, creates the keys and connects both buttons before the window is shown. The
    // handlers hang on the clicked signal rather than on mouse events, so a key press on a focused
    // button reaches them too.
    PanelRig()
    {
        window.resize(1153, 500);
        piano.loadSkin(0);
        piano.createKeys(&window);
        piano.setJudge([this](int note, notara::AnswerInput input) { judged.emplace_back(note, input); });
        QObject::connect(panel.startButton(), &PictureButton::clicked, &window, [this] { run.toggle(); });
        QObject::connect(panel.namePanelButton(), &PictureButton::clicked, &window,
                         [this] { panel.namePanel().toggle(); });
        window.show();
        window.activateWindow();
        // The wait can time out, and googletest's fatal assertions cannot be used in a
        // constructor. The result is therefore kept, and the tests that need keyboard focus assert
        // it before they send anything.
        activated = QTest::qWaitForWindowActive(&window);
    }

    PictureButton* start() const { return panel.startButton(); }
    PictureButton* namesButton() const { return panel.namePanelButton(); }
    // Searches the whole widget tree under the window by object name and gives null when nothing
    // matches.
    PictureButton* named(const char* name) const { return window.findChild<PictureButton*>(QLatin1String(name)); }
    // Children are numbered from the lowest key, note 36: note 60 is child 24 and note 96 is child
    // 60.
    QAccessibleInterface* key(int note) const { return accessible(piano.view())->child(note - 36); }

    // Through the platform, as a real key reaches the focused control.
    void press(Qt::Key key) { QTest::keyPress(window.windowHandle(), key); }
    void release(Qt::Key key) { QTest::keyRelease(window.windowHandle(), key); }
    void tap(Qt::Key key)
    {
        press(key);
        release(key);
    }
    // The object name identifies the focused control, so a focus that lands somewhere unexpected
    // shows up by name in the failure text.
    QString focused() const
    {
        const QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("<none>");
    }

    // This initializer runs before the constructor body, so it does not overwrite the result
    // stored there.
    bool activated = false;
};

// The control is given as a function because the table of cases is built before a rig exists; the
// test body calls it with its own rig. The expected name is UTF-8 and is decoded when compared.
struct NameCase {
    const char* name;
    std::function<QAccessibleInterface*(const PanelRig&)> control;
    const char* expected;
};

// googletest finds this by overload and prints the case name in failure messages instead of the
// bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class AccessibleName : public ::testing::TestWithParam<NameCase> {};

// Each case gets a fresh rig with no run started and the name panel closed, so the names are the
// initial ones. Nothing here depends on focus, which is why activation is not asserted.
TEST_P(AccessibleName, EachButtonIsAPushButtonWithItsName)
{
    const NameCase& c = GetParam();
    PanelRig rig;
    QAccessibleInterface* face = c.control(rig);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::PushButton);
    EXPECT_EQ(face->text(QAccessible::Name), QString::fromUtf8(c.expected));
    EXPECT_FALSE(face->state().pressed);
}

// The lambda at the end turns the case name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Panel, AccessibleName,
    ::testing::Values(
        NameCase{"StartButton", [](const PanelRig& r) { return accessible(r.start()); }, "开始练习"},
        NameCase{"NamePanelButtonWhilePanelClosed", [](const PanelRig& r) { return accessible(r.namesButton()); },
                 "显示唱名窗口"},
        NameCase{"RightCountMark", [](const PanelRig& r) { return accessible(r.named("rightIcon")); }, "正确"},
        NameCase{"WrongCountMark", [](const PanelRig& r) { return accessible(r.named("wrongIcon")); }, "错误"},
        NameCase{"MiddleC", [](const PanelRig& r) { return r.key(60); }, "C4"},
        NameCase{"BlackKey", [](const PanelRig& r) { return r.key(61); }, "C♯4"},
        NameCase{"LowestKey", [](const PanelRig& r) { return r.key(36); }, "C2"},
        NameCase{"HighestKey", [](const PanelRig& r) { return r.key(96); }, "C7"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Walks one rig through several states in sequence, so each step starts from what the previous one
// left. On the start button, Space starts the run and the name turns to "stop"; Return stops it
// and the name turns back.
TEST(PanelNames, FollowTheRunThePanelAndTheAnswer)
{
    PanelRig rig;
    ASSERT_TRUE(rig.activated);
    rig.start()->setFocus(Qt::TabFocusReason);

    rig.tap(Qt::Key_Space);
    EXPECT_TRUE(rig.run.isRunning());
    EXPECT_EQ(accessibleName(rig.start()), QStringLiteral("停止练习"));
    rig.tap(Qt::Key_Return);
    EXPECT_FALSE(rig.run.isRunning());
    EXPECT_EQ(accessibleName(rig.start()), QStringLiteral("开始练习"));
    // The menu starts a run without the stop skin; the name still says what
    // a click does.
    rig.run.start();
    EXPECT_EQ(accessibleName(rig.start()), QStringLiteral("停止练习"));
    rig.run.stop();

    // Moving the focus sends the next keys to the name panel's button instead of the run's.
    // Key_Enter is the keypad key, distinct from the Key_Return used above.
    rig.namesButton()->setFocus(Qt::TabFocusReason);
    rig.tap(Qt::Key_Space);
    EXPECT_TRUE(rig.panel.namePanel().isShown());
    EXPECT_EQ(accessibleName(rig.namesButton()), QStringLiteral("隐藏唱名窗口"));
    rig.tap(Qt::Key_Enter);
    EXPECT_EQ(accessibleName(rig.namesButton()), QStringLiteral("显示唱名窗口"));

    // The answer mark is a PictureButton as well, but it is named after the last result shown and
    // takes no focus.
    PictureButton* mark = rig.named("answerMark");
    rig.panel.showMark(true);
    EXPECT_EQ(accessibleName(mark), QStringLiteral("正确"));
    rig.panel.showMark(false);
    EXPECT_EQ(accessibleName(mark), QStringLiteral("错误"));
    EXPECT_EQ(mark->focusPolicy(), Qt::NoFocus);
    // Collected since the rig was built; the joined messages are printed if there are any.
    EXPECT_TRUE(rig.errors.isEmpty()) << rig.errors.join('\n').toStdString();
}

// Sends press and release separately so the held state can be examined between them: down and
// reported as pressed, with no click yet.
TEST(PanelKeys, SpaceHoldsTheButtonDownAndClicksOnRelease)
{
    PanelRig rig;
    ASSERT_TRUE(rig.activated);
    PictureButton* button = rig.namesButton();
    button->setFocus(Qt::TabFocusReason);
    // Records the signal that carries the sender, which is why the first argument can be compared
    // with the button below.
    QSignalSpy clicks(button, &PictureButton::clicked);

    rig.press(Qt::Key_Space);
    EXPECT_TRUE(button->isDown());
    EXPECT_TRUE(accessible(button)->state().pressed);
    // Pressed looks pressed, whether or not the pointer is over it.
    EXPECT_FALSE(button->pointerOver());
    EXPECT_EQ(button->currentPicture(), button->imageDown());
    EXPECT_EQ(clicks.count(), 0);

    rig.release(Qt::Key_Space);
    EXPECT_FALSE(button->isDown());
    EXPECT_FALSE(accessible(button)->state().pressed);
    EXPECT_EQ(button->currentPicture(), button->imageNormal());
    // Fatal, because the next line reads the first recorded click and there must be one.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<QObject*>(), button);
}

// Checks that the ways of reaching a key agree: by index, by parent, by rectangle and by screen
// position.
TEST(PianoKeys, TheKeyboardIsAGroupOfOneButtonPerKey)
{
    PanelRig rig;
    QAccessibleInterface* keys = accessible(rig.piano.view());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->role(), QAccessible::Grouping);
    // Notes 36 to 96 inclusive: 96 - 36 + 1 = 61.
    ASSERT_EQ(keys->childCount(), 61);
    for (int note = 36; note <= 96; ++note) {
        // The interfaces are compared by pointer below, so asking for the same note twice has to
        // give the same object.
        QAccessibleInterface* key = rig.key(note);
        ASSERT_NE(key, nullptr) << note;
        EXPECT_EQ(keys->indexOfChild(key), note - 36);
        EXPECT_EQ(key->parent(), keys);
        // keyRect is in the view's coordinates while accessibility uses screen coordinates. Moving
        // the top left corner is enough, as the size does not change.
        const QRect local = rig.piano.view()->keyRect(note);
        EXPECT_EQ(key->rect(), QRect(rig.piano.view()->mapToGlobal(local.topLeft()), local.size())) << note;
        // Hit low in its middle, the black keys in front of the white.
        EXPECT_EQ(keys->childAt(key->rect().center().x(), key->rect().bottom()), key) << note;
    }
    // Valid indexes end at 60; one past the end gives null.
    EXPECT_EQ(keys->child(61), nullptr);
}

// Covers two sources of a pressed look: a note played by the program and a real mouse press. The
// neighbouring key is checked too, so a state reported for the wrong note is noticed.
TEST(PianoKeys, AKeyIsPressedWhileItLooksPressed)
{
    PanelRig rig;
    ASSERT_TRUE(rig.activated);
    rig.piano.play(61, keyboard::KeySource::Reveal);
    EXPECT_TRUE(rig.key(61)->state().pressed);
    EXPECT_FALSE(rig.key(60)->state().pressed);
    rig.piano.release(61);
    EXPECT_FALSE(rig.key(61)->state().pressed);

    // Under the mouse, as the learner presses it.
    QWindow* handle = rig.window.windowHandle();
    // The events go to the top-level window, so the point on the key is converted from view to
    // window coordinates.
    const QPoint at = rig.piano.view()->mapTo(&rig.window, rig.piano.view()->pointOn(60));
    QTest::mouseMove(handle, at);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    EXPECT_TRUE(rig.key(60)->state().pressed);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at);
    EXPECT_FALSE(rig.key(60)->state().pressed);
}

// The press action is judged as a mouse answer, exactly once, and the result is there as soon as
// doAction returns. It sends no MIDI and leaves the key up.
TEST(PianoKeys, ThePressActionAnswersWithTheKeyAsAClickDoes)
{
    PanelRig rig;
    QAccessibleActionInterface* action = rig.key(61)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    const std::vector<std::pair<int, notara::AnswerInput>> expected{{61, notara::AnswerInput::Mouse}};
    EXPECT_EQ(rig.judged, expected);
    EXPECT_TRUE(rig.backend.sent.empty());
    EXPECT_FALSE(rig.piano.model().isDown(61));
}

TEST(PanelKeys, TabCirclesTheTwoButtonsAndNeverAKey)
{
    PanelRig rig;
    ASSERT_TRUE(rig.activated);
    EXPECT_EQ(rig.piano.view()->focusPolicy(), Qt::NoFocus);

    // Starts on the last of the two buttons, so the first Tab has to wrap around to the start
    // button.
    rig.namesButton()->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        rig.tap(Qt::Key_Tab);
        visited << rig.focused();
    }
    rig.tap(Qt::Key_Backtab);
    visited << rig.focused();
    EXPECT_EQ(visited.join(' '), QStringLiteral("startButton namePanelButton startButton namePanelButton startButton"));
}

// Compares rendered pictures of the same button with focus given by the program, given by Tab, and
// moved away.
TEST(PanelKeys, FocusIsDrawnOnlyWhenTheKeyboardBroughtIt)
{
    PanelRig rig;
    ASSERT_TRUE(rig.activated);
    PictureButton* button = rig.start();
    // The reference picture, taken before the test itself moves the focus.
    const QImage unfocused = button->grab().toImage();

    // The window hands focus out when it opens, or a program sets it: no
    // change on screen.
    button->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // Qt sets this attribute on the window when Tab moves the focus. If it were already set, the
    // comparison below would not cover focus set by the program.
    ASSERT_FALSE(rig.window.testAttribute(Qt::WA_KeyboardFocusChange));
    EXPECT_EQ(button->grab().toImage(), unfocused);

    // Puts the focus on the other button, so a single Tab brings it to the start button by
    // keyboard.
    rig.namesButton()->setFocus(Qt::OtherFocusReason);
    rig.tap(Qt::Key_Tab);
    ASSERT_EQ(rig.focused(), QStringLiteral("startButton"));
    const QImage focused = button->grab().toImage();
    const QRgb highlight = button->palette().color(QPalette::Highlight).rgb();
    // Samples the outermost column and then the second row, so an outline one pixel wide would
    // fail the second check.
    EXPECT_EQ(focused.pixel(0, focused.height() / 2), highlight);
    EXPECT_EQ(focused.pixel(focused.width() / 2, 1), highlight);
    // Inside the outline the button is drawn as before.
    EXPECT_EQ(focused.copy(focused.rect().adjusted(3, 3, -3, -3)), unfocused.copy(unfocused.rect().adjusted(3, 3, -3, -3)));

    // The focus moves on to the other button, and the outline has to go completely.
    rig.tap(Qt::Key_Tab);
    EXPECT_EQ(button->grab().toImage(), unfocused);
}

// Every way of clicking sends the program's clicked(QObject*) and the base
// class's clicked(bool), once each.
enum class Way { Space, Return, Enter, Mouse, AssistivePress };

struct ClickCase {
    const char* name;
    Way way;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class ClickWay : public ::testing::TestWithParam<ClickCase> {};

// Uses a bare button without the panel, so a second click cannot come from the panel's wiring.
// Each case clicks in one way and then counts both signals.
TEST_P(ClickWay, ClicksOnceByEverySignal)
{
    QWidget window;
    window.resize(100, 60);
    auto* button = new PictureButton(&window);
    button->setObjectName(QStringLiteral("button"));
    button->setGeometry(10, 10, 40, 30);
    button->setFocusPolicy(Qt::TabFocus);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus(Qt::TabFocusReason);

    // PictureButton's clicked hides the base class signal of the same name, so the two spies name
    // their class explicitly to watch different signals.
    QSignalSpy programClicks(button, &PictureButton::clicked);
    QSignalSpy buttonClicks(button, &QAbstractButton::clicked);
    QWindow* handle = window.windowHandle();
    switch (GetParam().way) {
    case Way::Space: QTest::keyClick(handle, Qt::Key_Space); break;
    case Way::Return: QTest::keyClick(handle, Qt::Key_Return); break;
    case Way::Enter: QTest::keyClick(handle, Qt::Key_Enter); break;
    case Way::Mouse:
        // In window coordinates; the button covers 10 to 49 across and 10 to 39 down, so the point
        // is inside it.
        QTest::mouseMove(handle, QPoint(20, 20));
        QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(20, 20));
        break;
    // The action returns before the click is sent. The wait runs the event loop until a new signal
    // arrives, and would time out if the click had already happened inside doAction.
    case Way::AssistivePress: {
        QAccessibleActionInterface* action = accessible(button)->actionInterface();
        ASSERT_NE(action, nullptr);
        action->doAction(QAccessibleActionInterface::pressAction());
        // The press shows for a moment before it clicks.
        ASSERT_TRUE(programClicks.wait(5000));
        break;
    }
    }

    EXPECT_EQ(programClicks.count(), 1);
    EXPECT_EQ(buttonClicks.count(), 1);
    EXPECT_FALSE(button->isDown());
}

INSTANTIATE_TEST_SUITE_P(PictureButton, ClickWay,
                         ::testing::Values(ClickCase{"Space", Way::Space}, ClickCase{"Return", Way::Return},
                                           ClickCase{"Enter", Way::Enter}, ClickCase{"Mouse", Way::Mouse},
                                           ClickCase{"AssistivePress", Way::AssistivePress}),
                         [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

} // namespace
