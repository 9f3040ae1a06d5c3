// The painted keyboard under the window's mouse: which key a press grabs, the
// signals a press, a drag and a release give, and the picture each key shows.
#include "keyboard/KeySkin.h"
#include "keyboard/KeyboardModel.h"
#include "keyboard/KeyboardView.h"

#include "support/MouseScript.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

using namespace notara::keyboard;

namespace {

// Points of the view in size class 0, where it stands at the window's top
// left: key 37 covers x 19 to 44 and y 0 to 78.
const QPoint OnBlack37(40, 70);
// Same x as the point on black 37, but y 90 is below that key's last row, 78, so the white key
// behind it is hit.
const QPoint OnWhite38(40, 90);
const QPoint OnWhite36(20, 90);
const QPoint OnWhite40(80, 100);
// Below the keys, on the window.
const QPoint Empty(600, 250);

// Puts a real view on a real window and writes the view's signals and the looks taken by a test
// into one log, so their order can be compared as well as their content. The view belongs to the
// window as its child.
class ViewWindow {
public:
    ViewWindow()
    {
        m_window.resize(1152, 300);
        view = new KeyboardView(model, KeySkin::forSizeClass(0), &m_window);
        view->move(0, 0);
        const auto record = [this](const char* what) {
            return [this, what](int note) { log << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(note); };
        };
        QObject::connect(view, &KeyboardView::keyPressed, view, record("press"));
        QObject::connect(view, &KeyboardView::keyClicked, view, record("click"));
        QObject::connect(view, &KeyboardView::keyReleased, view, record("release"));
        m_window.show();
        // Kept for the test to assert on, because a fatal GoogleTest assertion cannot be used in a
        // constructor. The wait also makes sure that mouse events have a native window to go to.
        exposed = QTest::qWaitForWindowExposed(&m_window);
    }

    ~ViewWindow()
    {
        // QTest's and QGuiApplication's held buttons outlive the window.
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        // The releases are sent in the destructor's body, while the window still exists to receive
        // them. A button left down would still count as held in the next test.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (held.testFlag(button))
                QTest::mouseRelease(window(), button, {}, Empty);
        }
    }

    QWindow* window() { return m_window.windowHandle(); }

    // Every key that is not plainly at rest: its picture, and whether it is
    // drawn sunken and under the pointer.
    QString look() const
    {
        // A key at rest with no pointer over it adds no part and is skipped, which makes an idle
        // keyboard "look[]". The picture and the sunken drawing are asked for separately, since a
        // key held by the model alone shows "down" without "sunken".
        QStringList shown;
        for (int note = 36; note <= 96; ++note) {
            QStringList parts;
            if (view->looksPressed(note))
                parts << "down";
            if (view->pressedLook(note))
                parts << "sunken";
            if (view->pointerOver(note))
                parts << "over";
            if (parts.isEmpty())
                continue;
            if (!view->looksPressed(note))
                parts.prepend("rest");
            shown << QStringLiteral("%1=%2").arg(note).arg(parts.join('+'));
        }
        return "look[" + shown.join(' ') + "]";
    }

    // Members are destroyed from the last to the first: the window goes first and deletes the
    // view, while the model and the log that the view's connections use are still alive.
    KeyboardModel model;
    KeyboardView* view = nullptr;
    QStringList log;
    bool exposed = false;

private:
    QWidget m_window;
};

using notara::testing::doubleClick;
using notara::testing::look;
using notara::testing::MouseStep;
using notara::testing::move;
using notara::testing::press;
using notara::testing::release;

struct MouseCase {
    const char* name;
    std::function<void(ViewWindow&)> setUp;
    std::vector<MouseStep> steps;
    QStringList expected;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class KeyMouse : public testing::TestWithParam<MouseCase> {};

TEST_P(KeyMouse, SignalsAndLooksFollowTheWindowsMouse)
{
    const MouseCase& c = GetParam();
    ViewWindow keys;
    ASSERT_TRUE(keys.exposed);
    if (c.setUp)
        c.setUp(keys);
    QWindow* window = keys.window();
    // Starts off the keys, so the first look of a case does not depend on where the pointer was
    // left before.
    QTest::mouseMove(window, Empty);

    notara::testing::playMouse(window, c.steps, [&] { keys.log << keys.look(); });

    EXPECT_EQ(keys.log.join("  ").toStdString(), c.expected.join("  ").toStdString());
    EXPECT_EQ(keys.view->grabbedKey(), 0) << "no key is left grabbed";
}

// Each expected list mixes signals and looks in the order they arise. A release over the grabbed
// key gives "click" and then "release"; a release elsewhere gives "release" without a click, so a
// key that went down still comes up. The second press of a double click gives press and release
// but no second click. In the neighbour drag the look is empty although 36 is still grabbed, and
// key 40 shows the pointer once the button is up.
INSTANTIATE_TEST_SUITE_P(
    View, KeyMouse,
    testing::Values(
        MouseCase{"PressReleaseInside", {},
                  {move(OnWhite36), look(), press(OnWhite36), look(), release(OnWhite36), look()},
                  {"look[36=rest+over]", "press 36", "look[36=down+sunken+over]", "click 36", "release 36",
                   "look[36=rest+over]"}},
        MouseCase{"DragOffAndReleaseOutside", {},
                  {move(OnWhite36), press(OnWhite36), move(Empty), look(), release(Empty), look()},
                  {"press 36", "look[]", "release 36", "look[]"}},
        MouseCase{"DragOffAndBackClicks", {},
                  {move(OnWhite36), press(OnWhite36), move(Empty), move(OnWhite36), look(), release(OnWhite36)},
                  {"press 36", "look[36=down+sunken+over]", "click 36", "release 36"}},
        // The grab holds: the keys passed over hear nothing and show nothing
        // until the release.
        MouseCase{"DragOverNeighboursKeepsTheGrab", {},
                  {move(OnWhite36), press(OnWhite36), move(OnBlack37), move(OnWhite38), look(), move(OnWhite40),
                   release(OnWhite40), look()},
                  {"press 36", "look[]", "release 36", "look[40=rest+over]"}},
        MouseCase{"RightClickDoesNothing", {},
                  {move(OnWhite36), press(OnWhite36, Qt::RightButton), look(), release(OnWhite36, Qt::RightButton)},
                  {"look[36=rest+over]"}},
        MouseCase{"RightReleasedOutsideDoesNothing", {},
                  {move(OnWhite36), press(OnWhite36, Qt::RightButton), move(Empty), release(Empty, Qt::RightButton),
                   look()},
                  {"look[]"}},
        MouseCase{"MiddleClickDoesNothing", {},
                  {move(OnWhite36), press(OnWhite36, Qt::MiddleButton), release(OnWhite36, Qt::MiddleButton)},
                  {}},
        MouseCase{"ModifiersDoNotChangeAPress", {},
                  {move(OnWhite36), press(OnWhite36, Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier),
                   release(OnWhite36)},
                  {"press 36", "click 36", "release 36"}},
        MouseCase{"DoubleClickClicksOnce", {},
                  {move(OnWhite36), doubleClick(OnWhite36)},
                  {"press 36", "click 36", "release 36", "press 36", "release 36"}},
        MouseCase{"BlackKeyInFrontOfWhite", {},
                  {move(OnBlack37), press(OnBlack37), release(OnBlack37), move(OnWhite38), press(OnWhite38),
                   release(OnWhite38), move(OnWhite36), press(OnWhite36), release(OnWhite36)},
                  {"press 37", "click 37", "release 37", "press 38", "click 38", "release 38", "press 36",
                   "click 36", "release 36"}},
        // A key held by other means shows its rest picture while the pointer
        // rests on it, and its pressed one again when the pointer leaves.
        MouseCase{"PointerOverAHeldKeyShowsItAtRest",
                  [](ViewWindow& k) { k.model.press(40, KeySource::Reveal); },
                  {look(), move(OnWhite40), look(), move(Empty), look()},
                  {"look[40=down]", "look[40=rest+over]", "look[40=down]"}}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// Whether the picture is drawn in the shot with its top left at topLeft,
// compared where it is opaque and inside the area.
bool drawnAt(const QImage& shot, QPoint topLeft, const QImage& picture, const QRect& area)
{
    // Counts the pixels really compared. A picture with no opaque pixel inside the area would
    // otherwise match without a single check, so zero yields false.
    int compared = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The position serves both as widget point and as image pixel, so the area must lie
            // within the shot and the shot must have one pixel per widget unit.
            const QPoint at = topLeft + QPoint(x, y);
            const QRgb want = picture.pixel(x, y);
            if (!area.contains(at) || qAlpha(want) != 255)
                continue;
            if ((shot.pixel(at) & 0xFFFFFF) != (want & 0xFFFFFF))
                return false;
            ++compared;
        }
    }
    return compared > 0;
}

TEST(KeyboardViewPaint, APressedKeyIsDrawnTwoPixelsDownAndRightFromItsPressedPicture)
{
    ViewWindow keys;
    ASSERT_TRUE(keys.exposed);
    const KeySkin& skin = keys.view->skin();
    const QRect key = keys.view->keyRect(36);
    // Below the black key that stands in front of it.
    const QRect lower = key.adjusted(0, skin.blackRest.height() + 2, 0, 0);

    QImage shot = keys.view->grab().toImage();
    EXPECT_TRUE(drawnAt(shot, key.topLeft(), skin.whiteRest, lower));

    QTest::mouseMove(keys.window(), OnWhite36);
    QTest::mousePress(keys.window(), Qt::LeftButton, {}, OnWhite36);
    shot = keys.view->grab().toImage();
    // The picture is shifted by two but the area stays that of the unshifted key, so the columns
    // and rows that run past the key's right and lower edges are not compared.
    EXPECT_TRUE(drawnAt(shot, key.topLeft() + QPoint(2, 2), skin.whitePressed, lower));

    // Held by other means: the pressed picture where it stands.
    QTest::mouseRelease(keys.window(), Qt::LeftButton, {}, OnWhite36);
    // This press comes from the model while the pointer is still over 36, so key 40 has neither a
    // grab nor a pointer and is drawn without the shift.
    keys.model.press(40, KeySource::MidiKeyboard);
    shot = keys.view->grab().toImage();
    const QRect key40 = keys.view->keyRect(40);
    const QRect lower40 = key40.adjusted(0, skin.blackRest.height() + 2, 0, 0);
    EXPECT_TRUE(drawnAt(shot, key40.topLeft(), skin.whitePressed, lower40));
}

TEST(KeyboardViewPaint, BlackKeysShowTheirOwnPictures)
{
    ViewWindow keys;
    ASSERT_TRUE(keys.exposed);
    const KeySkin& skin = keys.view->skin();
    keys.model.press(37, KeySource::Reveal);
    // Addresses are compared, which asks for the skin's own image and not an equal copy. It needs
    // pictureOf to return a reference.
    EXPECT_EQ(&keys.view->pictureOf(37), &skin.blackPressed);
    EXPECT_EQ(&keys.view->pictureOf(39), &skin.blackRest);
    EXPECT_EQ(&keys.view->pictureOf(36), &skin.whiteRest);
    const QImage shot = keys.view->grab().toImage();
    // Nothing stands in front of a black key, so its full rectangle can be compared, unlike that
    // of a white key.
    EXPECT_TRUE(drawnAt(shot, keys.view->keyRect(37).topLeft(), skin.blackPressed, keys.view->keyRect(37)));
    EXPECT_TRUE(drawnAt(shot, keys.view->keyRect(39).topLeft(), skin.blackRest, keys.view->keyRect(39)));
}

TEST(KeyboardView, CancelledPressLetsGoWithoutAClick)
{
    ViewWindow keys;
    ASSERT_TRUE(keys.exposed);
    QTest::mouseMove(keys.window(), OnWhite38);
    QTest::mousePress(keys.window(), Qt::LeftButton, {}, OnWhite38);
    ASSERT_EQ(keys.view->grabbedKey(), 38);
    // A modal box took the release.
    keys.view->cancelPress();
    EXPECT_EQ(keys.view->grabbedKey(), 0);
    EXPECT_FALSE(keys.view->pressedLook(38));
    EXPECT_FALSE(keys.view->looksPressed(38));
    // The button is still down for QTest, so the real release follows. With the grab gone it adds
    // neither a click nor a release to the log, and cancelPress itself gave none either.
    QTest::mouseRelease(keys.window(), Qt::LeftButton, {}, OnWhite38);
    EXPECT_EQ(keys.log.join("  ").toStdString(), "press 38");
}

TEST(KeyboardView, EachKeyIsHitAtItsOwnPointAndNowhereElse)
{
    ViewWindow keys;
    // For a white key the point has to miss the black keys in front, or keyAt would answer with
    // the neighbour.
    for (int note = 36; note <= 96; ++note) {
        EXPECT_EQ(keys.view->keyAt(keys.view->pointOn(note)), note);
        EXPECT_TRUE(keys.view->keyRect(note).contains(keys.view->pointOn(note)));
    }
    EXPECT_EQ(keys.view->keyAt(QPoint(0, 132)), 0);
    EXPECT_TRUE(keys.view->keyRect(35).isNull());
    EXPECT_EQ(keys.view->size(), QSize(1152, 132));
    EXPECT_EQ(keys.view->focusPolicy(), Qt::NoFocus);
}

TEST(KeyboardModel, HoldsAKeyForItsLatestSourceUntilOneRelease)
{
    KeyboardModel model;
    QSignalSpy changes(&model, &KeyboardModel::keyChanged);
    model.press(60, KeySource::Mouse);
    model.press(60, KeySource::Reveal);
    EXPECT_TRUE(model.isDown(60));
    EXPECT_EQ(model.sourceOf(60), KeySource::Reveal);
    // Releases are not counted against presses: the first lifts the key although two sources
    // pressed it, and the second finds it up and reports nothing.
    model.release(60);
    model.release(60);
    EXPECT_FALSE(model.isDown(60));
    EXPECT_FALSE(model.sourceOf(60).has_value());
    // The second press changed the source but not the key's state, so it gave no signal. The check
    // is fatal because at() below needs both entries.
    ASSERT_EQ(changes.count(), 2) << "one change down, one up";
    EXPECT_EQ(changes.at(0), (QVariantList{60, true}));
    EXPECT_EQ(changes.at(1), (QVariantList{60, false}));

    for (int off : {0, 35, 97, -1, 1000}) {
        model.press(off, KeySource::MidiKeyboard);
        EXPECT_FALSE(model.isDown(off)) << off;
        model.release(off);
    }
    EXPECT_EQ(changes.count(), 2) << "notes off the keyboard change nothing";
}

} // namespace
