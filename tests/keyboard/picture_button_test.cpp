// The picture button under the window's mouse and on screen: which picture
// it shows, when it clicks, and how it draws a press and the disabled look.
#include "widgets/PictureButton.h"

#include "support/MouseScript.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

using namespace notara::widgets;

namespace {

// The fill is needed because a new QImage holds undefined pixels. Plain colours keep the pictures
// different in content, which pictureName depends on.
QImage solid(QColor colour, QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Built on the first call rather than during static initialization, then shared by the buttons of
// every test that uses it.
const QImage& normalPicture()
{
    static const QImage image = solid(Qt::green);
    return image;
}

const QImage& overPicture()
{
    static const QImage image = solid(Qt::yellow);
    return image;
}

const QImage& downPicture()
{
    static const QImage image = solid(Qt::blue);
    return image;
}

// Compares by content and returns the first match, so pictures used together must differ. The null
// check comes first because an unset picture would otherwise equal a null current one.
QString pictureName(const PictureButton& button)
{
    const QImage picture = button.currentPicture();
    if (picture.isNull())
        return "none";
    if (picture == button.imageNormal())
        return "normal";
    if (picture == button.imageOver())
        return "over";
    if (picture == button.imageDown())
        return "down";
    if (picture == button.disabledImage())
        return "disabled";
    return "unknown";
}

// Window coordinates of the test window's buttons, A and B side by side.
const QRect RectA(10, 10, 40, 60);
// The buttons touch: A covers x 10 to 49 and B x 50 to 89, both y 10 to 69. A drag from A to B
// therefore crosses no empty space.
const QRect RectB(50, 10, 40, 60);
// InA and InB lie well inside their buttons, and Empty is to the right of both, still inside the
// 200 by 100 window.
const QPoint InA(30, 40);
const QPoint InB(65, 40);
const QPoint Empty(170, 10);

// A real, shown window with two identical buttons and one log. Clicks write to the log by
// themselves and the test adds looks to it, so the order of the two can be checked.
class ButtonWindow {
public:
    ButtonWindow()
    {
        m_window.resize(200, 100);
        a = addButton("A", RectA);
        b = addButton("B", RectB);
        m_window.show();
        // Lets the show take effect before a test sends mouse events to the window.
        QCoreApplication::processEvents();
    }

    // Releases whatever a test left pressed, for example the left button after a pressed pose, so
    // the next test starts with no button held. Releasing over Empty keeps the pointer off both
    // buttons.
    ~ButtonWindow()
    {
        // Mouse button state in QTest and QGuiApplication outlives the window.
        const Qt::MouseButtons held = QGuiApplication::mouseButtons();
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            if (held.testFlag(button))
                QTest::mouseRelease(window(), button, {}, Empty);
        }
    }

    // Null until the native window exists; the constructor has shown the window by the time a test
    // can call this.
    QWindow* window() { return m_window.windowHandle(); }

    // Names just the buttons that do not show their normal picture, A before B. With both at rest
    // the result is "look[]"; with A pressed it is "look[A=down]".
    QString look() const
    {
        QStringList shown;
        for (const PictureButton* button : {a, b}) {
            const QString picture = pictureName(*button);
            if (picture != "normal")
                shown << button->objectName() + "=" + picture;
        }
        return "look[" + shown.join(' ') + "]";
    }

    PictureButton* a = nullptr;
    PictureButton* b = nullptr;
    QStringList log;

private:
    // The window owns the button. The three pictures are set to different colours so that
    // pictureName can tell them apart.
    PictureButton* addButton(const QString& name, const QRect& rect)
    {
        auto* button = new PictureButton(&m_window);
        button->setObjectName(name);
        button->setGeometry(rect);
        button->setButtonStyle(ButtonStyle::Flat);
        button->setImageNormal(normalPicture());
        button->setImageOver(overPicture());
        button->setImageDown(downPicture());
        // The button is also the connection's context, so the handler goes when the button does. A
        // signal that carries another sender leaves a visible mark in the log.
        QObject::connect(button, &PictureButton::clicked, button, [this, name](QObject* sender) {
            log << name + ":click" + (sender->objectName() == name ? "" : "(wrong sender)");
        });
        return button;
    }

    // Declared last so that it is destroyed first, with its buttons, while the log their handlers
    // write to still exists.
    QWidget m_window;
};

using notara::testing::doubleClick;
using notara::testing::look;
using notara::testing::MouseStep;
using notara::testing::move;
using notara::testing::press;
using notara::testing::release;

// An empty setUp means the buttons are used as built. The expected list holds clicks and looks in
// the order they must happen.
struct MouseCase {
    const char* name;
    std::function<void(ButtonWindow&)> setUp;
    std::vector<MouseStep> steps;
    QStringList expected;
};

void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class MouseOrder : public testing::TestWithParam<MouseCase> {};

// Plays one mouse script on a fresh window and compares the whole log, so a missing, extra or
// misplaced entry fails the case.
TEST_P(MouseOrder, ClicksAndLooksFollowTheWindowsMouse)
{
    const MouseCase& c = GetParam();
    ButtonWindow keys;
    if (c.setUp)
        c.setUp(keys);
    QWindow* window = keys.window();
    ASSERT_NE(window, nullptr);
    // The pointer position carries over from earlier tests, so it is parked away from the buttons
    // first. Clearing the log afterwards drops anything the set-up or this move caused.
    QTest::mouseMove(window, Empty);
    keys.log.clear();

    // The callback writes the current look into the same log as the clicks.
    notara::testing::playMouse(window, c.steps, [&] { keys.log << keys.look(); });

    EXPECT_EQ(keys.log.join("  ").toStdString(), c.expected.join("  ").toStdString());
    // Whatever the script did, neither button may be left in the pressed state.
    for (const PictureButton* button : {keys.a, keys.b})
        EXPECT_NE(button->pressState(), PressState::Down) << button->objectName().toStdString();
}

// In PressReleaseInside, A looks pressed, then clicks on release, then looks hovered because the
// pointer is still there. In DragOverNeighbourKeepsCapture, B stays normal while the press on A is
// held, and lights up after the release, without a click from either.
INSTANTIATE_TEST_SUITE_P(
    PNGButton, MouseOrder,
    testing::Values(
        MouseCase{"PressReleaseInside", {},
                  {move(InA), press(InA), look(), release(InA), look()},
                  {"look[A=down]", "A:click", "look[A=over]"}},
        MouseCase{"DragOffAndReleaseOutside", {},
                  {move(InA), press(InA), move(Empty), look(), release(Empty), look()},
                  {"look[]", "look[]"}},
        MouseCase{"DragOffAndBackClicks", {},
                  {move(InA), press(InA), move(Empty), move(InA), look(), release(InA)},
                  {"look[A=down]", "A:click"}},
        MouseCase{"DragOverNeighbourKeepsCapture", {},
                  {move(InA), press(InA), move(InB), look(), release(InB), look()},
                  {"look[]", "look[B=over]"}},
        MouseCase{"RightClick", {},
                  {move(InA), press(InA, Qt::RightButton), look(), release(InA, Qt::RightButton), look()},
                  {"look[A=over]", "look[A=over]"}},
        MouseCase{"MiddleClick", {},
                  {move(InA), press(InA, Qt::MiddleButton), look(), release(InA, Qt::MiddleButton)},
                  {"look[A=over]"}},
        MouseCase{"DoubleClickClicksOnce", {},
                  {move(InA), doubleClick(InA)},
                  {"A:click"}},
        MouseCase{"DisabledGetsNothing", [](ButtonWindow& k) { k.a->setEnabled(false); },
                  {move(InA), press(InA), release(InA), press(InA, Qt::RightButton),
                   release(InA, Qt::RightButton), doubleClick(InA), look()},
                  {"look[A=disabled]"}}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

// How the pointer and the control stand when the picture is chosen.
enum class Pose { Rest, Over, PressedOver, PressedOff, Disabled, DisabledUnderPointer };

// withOver and withDown say which optional pictures the button has; the normal picture is set in
// every case.
struct PictureCase {
    const char* name;
    Pose pose;
    bool withOver;
    bool withDown;
    const char* expected;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class PictureChoice : public testing::TestWithParam<PictureCase> {};

// Brings one button into the wanted pose by real mouse events and asks which picture it would
// draw.
TEST_P(PictureChoice, DrawingRulePicksPicture)
{
    const PictureCase& c = GetParam();
    ButtonWindow keys;
    PictureButton& key = *keys.a;
    // A null image takes away the picture that addButton set.
    key.setImageOver(c.withOver ? overPicture() : QImage());
    key.setImageDown(c.withDown ? downPicture() : QImage());
    QWindow* window = keys.window();
    QTest::mouseMove(window, Empty);

    // The pressed poses end with the left button still held, since the picture is read in that
    // state; ButtonWindow's destructor lets go of it.
    switch (c.pose) {
    case Pose::Rest:
        break;
    case Pose::Over:
        QTest::mouseMove(window, InA);
        break;
    case Pose::PressedOver:
        QTest::mouseMove(window, InA);
        QTest::mousePress(window, Qt::LeftButton, {}, InA);
        break;
    case Pose::PressedOff:
        QTest::mouseMove(window, InA);
        QTest::mousePress(window, Qt::LeftButton, {}, InA);
        QTest::mouseMove(window, Empty);
        break;
    case Pose::Disabled:
        key.setEnabled(false);
        break;
    // The pointer arrives before the button is disabled, so the hover is already in effect and has
    // to give way.
    case Pose::DisabledUnderPointer:
        QTest::mouseMove(window, InA);
        key.setEnabled(false);
        break;
    }

    EXPECT_EQ(pictureName(key), c.expected);
}

// The cases spell out the fallback under a press: the down picture, without it the over picture,
// without both the normal one. A press dragged off the button shows the normal picture although
// the mouse button is still held.
INSTANTIATE_TEST_SUITE_P(
    PNGButton, PictureChoice,
    testing::Values(
        PictureCase{"RestShowsNormal", Pose::Rest, true, true, "normal"},
        PictureCase{"PointerOverShowsOver", Pose::Over, true, true, "over"},
        PictureCase{"PointerOverWithoutOverPicture", Pose::Over, false, true, "normal"},
        PictureCase{"PressedShowsDown", Pose::PressedOver, true, true, "down"},
        PictureCase{"PressedWithoutDownShowsOver", Pose::PressedOver, true, false, "over"},
        PictureCase{"PressedWithNormalOnly", Pose::PressedOver, false, false, "normal"},
        PictureCase{"PressedDraggedOffShowsNormal", Pose::PressedOff, true, true, "normal"},
        PictureCase{"DisabledShowsDarkened", Pose::Disabled, true, true, "disabled"},
        PictureCase{"DisabledIgnoresPointer", Pose::DisabledUnderPointer, true, true,
                    "disabled"}),
    [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// A single red pixel in the corner of a blue picture marks where the picture is drawn, before,
// during and after a press.
TEST(PNGButton, PressedLookShiftsPictureTwoPixels)
{
    QImage picture = solid(QColor(0, 0, 200), QSize(20, 20));
    picture.setPixel(0, 0, qRgb(255, 0, 0));

    QWidget parent;
    parent.resize(60, 60);
    auto* key = new PictureButton(&parent);
    key->setButtonStyle(ButtonStyle::Flat);
    // The button is as large as the picture, so at rest picture pixel (0, 0) falls on button pixel
    // (0, 0).
    key->setGeometry(10, 10, 20, 20);
    key->setImageNormal(picture);
    parent.show();
    QCoreApplication::processEvents();

    QImage shot = key->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));

    QWindow* window = parent.windowHandle();
    // Window point (15, 15) is (5, 5) inside the button.
    QTest::mouseMove(window, QPoint(15, 15));
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(15, 15));
    shot = key->grab().toImage();
    // Red at (2, 2) and blue right after it at (3, 3) fix the shift at exactly two pixels in both
    // directions.
    EXPECT_EQ(shot.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(3, 3), qRgb(0, 0, 200));
    // The sunken one-pixel frame shows where the picture moved away.
    EXPECT_EQ(shot.pixel(0, 0), key->palette().color(QPalette::Dark).rgb());
    // Ends the pressed look for the last check and clears the button state that QTest keeps
    // between tests.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(15, 15));

    shot = key->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
}

struct LayoutCase {
    const char* name;
    ButtonStyle style;
    ButtonLayout layout;
    bool withCaption;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PictureLayout : public testing::TestWithParam<LayoutCase> {};

// Works out where the picture has to be and probes its corners. The red corner pixel marks the top
// left, and the button is rendered by grab without being shown.
TEST_P(PictureLayout, PictureSitsBesideCaption)
{
    const LayoutCase& c = GetParam();
    QImage picture = solid(QColor(0, 0, 200), QSize(10, 10));
    picture.setPixel(0, 0, qRgb(255, 0, 0));

    PictureButton key;
    key.resize(41, 61);
    key.setButtonStyle(c.style);
    key.setButtonLayout(c.layout);
    key.setImageNormal(picture);
    if (c.withCaption)
        key.setCaption("Ab");

    // Taken from the button's own font, so the expected position holds whatever font the machine
    // uses.
    const int captionHeight = c.withCaption ? key.fontMetrics().height() : 0;
    const int gap = c.withCaption ? 4 : 0;
    // Picture, gap and caption are centred as one block. Without a caption, (61 - 10) / 2 gives
    // 25; with a caption 17 high it is (61 - 10 - 4 - 17) / 2 = 15, and a picture below the
    // caption starts at 15 + 17 + 4 = 36.
    const int top = (61 - 10 - gap - captionHeight) / 2;
    const int x = (41 - 10) / 2;
    const int y = c.layout == ButtonLayout::ImageAbove ? top : top + captionHeight + gap;

    const QImage shot = key.grab().toImage();
    // The first and last picture pixels are where a 10 by 10 picture puts them, and the row below
    // is no longer picture colour, so the picture is not stretched downwards.
    EXPECT_EQ(shot.pixel(x, y), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(x + 9, y + 9), qRgb(0, 0, 200));
    EXPECT_NE(shot.pixel(x + 9, y + 10), qRgb(0, 0, 200));
}

INSTANTIATE_TEST_SUITE_P(
    PNGButton, PictureLayout,
    testing::Values(
        LayoutCase{"FlatNoCaption", ButtonStyle::Flat, ButtonLayout::ImageAbove, false},
        LayoutCase{"FlatCaptionBelow", ButtonStyle::Flat, ButtonLayout::ImageAbove, true},
        LayoutCase{"FlatCaptionAbove", ButtonStyle::Flat, ButtonLayout::ImageBelow, true},
        LayoutCase{"FacedCaptionBelow", ButtonStyle::Default, ButtonLayout::ImageAbove,
                   true},
        LayoutCase{"FacedCaptionAbove", ButtonStyle::Default, ButtonLayout::ImageBelow,
                   true}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// Checks every pixel of the derived picture, then that it is the one drawn, and last that it
// follows the normal picture.
TEST(PNGButton, DisabledPictureIsDarkenedCopy)
{
    QImage picture(8, 4, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // The bottom row is half transparent, to show that alpha is copied and not halved.
            const int alpha = y == 3 ? 128 : 255;
            // The values stay within 0 to 255 (red ends at 7 * 30 + 11 = 221). Red and green are
            // odd throughout, so halving has to round down: 11 becomes 5.
            picture.setPixel(x, y, qRgba(x * 30 + 11, y * 60 + 3, 255 - x * 20, alpha));
        }
    }

    PictureButton key;
    key.setImageNormal(picture);
    const QImage disabled = key.disabledImage();
    // Fatal, so the loops below do not read outside a picture of another size.
    ASSERT_EQ(disabled.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            EXPECT_EQ(disabled.pixel(x, y),
                      qRgba(qRed(p) / 2, qGreen(p) / 2, qBlue(p) / 2, qAlpha(p)))
                << x << "," << y;
        }
    }

    // Drawn on screen once the control is disabled.
    key.setButtonStyle(ButtonStyle::Flat);
    // At the picture's own size, button and picture coordinates are the same.
    key.resize(picture.size());
    key.setEnabled(false);
    EXPECT_EQ(key.pressState(), PressState::Disabled);
    const QImage shot = key.grab().toImage();
    // Pixel (5, 1) is (161, 63, 155) and must appear as (80, 31, 77). It lies in an opaque row, so
    // the background does not mix in.
    EXPECT_EQ(shot.pixel(5, 1), qRgb(qRed(picture.pixel(5, 1)) / 2, qGreen(picture.pixel(5, 1)) / 2,
                                     qBlue(picture.pixel(5, 1)) / 2));
    key.setEnabled(true);
    EXPECT_EQ(key.pressState(), PressState::Up);

    // Removing the normal picture must also drop the darkened copy made from it.
    key.setImageNormal(QImage());
    EXPECT_TRUE(key.disabledImage().isNull());
}

// The button is declared after its parent and so destroyed first, which removes it from the parent
// before the parent deletes its children. With NoFocus as the default, a form has to give a button
// a focus policy to put it in the Tab order.
TEST(PNGButton, NewControlDefaults)
{
    QWidget parent;
    PictureButton key(&parent);
    EXPECT_EQ(key.size(), QSize(23, 23));
    EXPECT_EQ(key.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(key.testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(key.buttonStyle(), ButtonStyle::Default);
    EXPECT_EQ(key.buttonLayout(), ButtonLayout::ImageAbove);
    EXPECT_TRUE(key.caption().isEmpty());
    EXPECT_EQ(key.pressState(), PressState::Up);
    EXPECT_FALSE(key.pointerOver());
}

} // namespace
