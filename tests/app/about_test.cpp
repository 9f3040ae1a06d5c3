/*
 * Checks the about window's look, its modal reopening, and its links by mouse and keyboard. One
 * table of expected labels serves both the layout test and the text-width test, so a changed
 * caption or font is entered once. Each test hands the window a recording opener, whose list of
 * addresses tells what a click or key led to. Most tests build the dialog directly, while the
 * reopening test goes through openAboutModally and has to queue its checks before that blocking
 * call.
 */
#include "app/Links.h"
#include "widgets/PictureBox.h"
#include "core/Resources.h"
#include "app/AboutDialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using notara::app::RecordingLinkOpener;
using notara::app::AboutDialog;

namespace {

// What one label should look like. The geometry's width is a lower bound, its place and height are
// exact. `link` decides both the expected cursor and the colour role.
struct ControlCase {
    const char* name;
    QRect geometry;
    const char* text;
    int pixelSize;
    bool bold;
    bool underline;
    bool transparent;
    bool link;
};

const ControlCase ControlCases[] = {
    {"productName", {128, 16, 241, 25}, "NotaraV1.0", 20, true, false, true, false},
    {"author", {128, 48, 33, 13}, "Notara", 11, false, false, false, false},
    {"date", {176, 48, 97, 13}, "2010年08月25日", 11, false, false, false, false},
    {"contact", {280, 48, 73, 13}, "info@example.com", 11, false, false, false, false},
    {"maker", {128, 72, 249, 17}, "https://www.example.com/", 16, true, true, true, true},
    {"shop", {128, 104, 257, 13}, "本产品由Kelvara手卷钢琴定制", 11, false, true, true, true},
};

// Finds a child by object name. A miss is recorded without ending the test, since gtest's ASSERT
// macros can't be used in a function that returns a value; callers that go on to use the pointer
// should assert it themselves. The default type is enough where only geometry or a click is
// wanted.
template <typename T = QWidget>
T* control(QWidget& form, const char* name)
{
    auto* found = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

} // namespace

TEST(AboutWindow, TitleFrameAndControls)
{
    RecordingLinkOpener opener;
    AboutDialog form(opener);
    EXPECT_EQ(form.objectName(), QStringLiteral("aboutDialog"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form2"));
    EXPECT_EQ(form.parent(), nullptr);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes would pin the window to a fixed size.
    EXPECT_NE(form.minimumSize(), form.maximumSize()) << "the frame is sizeable";
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.font().families().value(0), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));

    for (const ControlCase& c : ControlCases) {
        SCOPED_TRACE(c.name);
        auto* label = control<QLabel>(form, c.name);
        ASSERT_NE(label, nullptr);
        // Placed as designed; wider only where the text needs it.
        EXPECT_EQ(label->pos(), c.geometry.topLeft());
        EXPECT_EQ(label->height(), c.geometry.height());
        EXPECT_GE(label->width(), c.geometry.width());
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(label->font().bold(), c.bold);
        EXPECT_EQ(label->font().underline(), c.underline);
        // A label that fills its own background hides what lies behind it, so the transparent ones
        // must not.
        EXPECT_EQ(label->autoFillBackground(), !c.transparent);
        EXPECT_FALSE(label->wordWrap());
        EXPECT_EQ(label->cursor().shape(), c.link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(label->foregroundRole(), c.link ? QPalette::Link : QPalette::WindowText);
    }
    EXPECT_EQ(control<QLabel>(form, "productName")->font().families().value(0), QStringLiteral("Adobe 黑体 Std R"));
    EXPECT_EQ(control<QLabel>(form, "maker")->font().families().value(0), QStringLiteral("创艺繁仿宋"));

    auto* logo = control<notara::widgets::PictureBox>(form, "logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->geometry(), QRect(24, 16, 65, 65));
    EXPECT_FALSE(logo->autoFillBackground());
    EXPECT_EQ(logo->picture(), notara::loadImageResource(QStringLiteral("UI"), QStringLiteral("LOGO")));
    EXPECT_EQ(logo->picture().size(), QSize(64, 64));
    EXPECT_TRUE(logo->picture().hasAlphaChannel());

    auto* okButton = control<QPushButton>(form, "okButton");
    ASSERT_NE(okButton, nullptr);
    EXPECT_EQ(okButton->geometry(), QRect(184, 136, 75, 25));
    EXPECT_EQ(okButton->text(), QStringLiteral("确定"));
    // Asked of the form, not of QApplication, because the form is never shown here and so has no
    // active focus.
    EXPECT_EQ(form.focusWidget(), okButton);
}

TEST(AboutWindow, OneInstanceReopensModallyWhereItWasLeft)
{
    // One round of opening, moving and closing. Each row's moveTo is the next row's expectedPlace,
    // which is how the place is shown to survive both the OK button and the close box.
    struct Opening {
        QPoint expectedPlace;
        QPoint moveTo;
        bool byCloseBox;
    };
    const Opening openings[] = {
        {{478, 376}, {300, 200}, false},
        {{300, 200}, {120, 90}, true},
        {{120, 90}, {120, 90}, false},
    };

    RecordingLinkOpener opener;
    // Starts empty and outlives the loop; the first opening fills it and the later ones must find
    // the same dialog in it.
    std::unique_ptr<AboutDialog> about;
    AboutDialog* first = nullptr;
    for (const Opening& o : openings) {
        bool seen = false;
        // Queued before the window opens, because openAboutModally does not return until it is
        // closed. The timer fires inside the dialog's own event loop, while the locals captured by
        // reference are still alive.
        QTimer::singleShot(0, [&] {
            seen = true;
            // Whatever is checked here, the window is closed so exec returns.
            AboutDialog* form = about.get();
            // Only EXPECT checks are used in here: a failing ASSERT would leave the lambda early,
            // with the dialog still open and the test hanging.
            EXPECT_EQ(QApplication::activeModalWidget(), form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(form->pos(), o.expectedPlace);
            EXPECT_EQ(form->frameGeometry().size(), QSize(451, 216));
            form->move(o.moveTo);
            if (o.byCloseBox)
                form->close();
            else
                QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            // The fallback for when the click or the close did not hide the window; without it a
            // failure there would block the whole test program.
            if (form->isVisible())
                form->done(0);
        });
        notara::app::openAboutModally(about, opener);
        // Guards against a call that returns without running the event loop, where none of the
        // checks above would have been made.
        ASSERT_TRUE(seen);
        ASSERT_NE(about, nullptr);
        if (!first)
            first = about.get();
        EXPECT_EQ(about.get(), first) << "the same instance every time";
        EXPECT_TRUE(about->isHidden());
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(AboutWindow, LinkLabelsOpenTheirAddresses)
{
    // One click and the addresses it should lead to; an empty list means nothing may be opened.
    struct ClickCase {
        const char* label;
        const char* caption; // the maker's caption before the click; null keeps it
        Qt::MouseButton button;
        QStringList opened;
    };
    // The maker label's address follows its caption at the time of the click, with the asker query
    // added, as the changed caption shows. The shop label's caption is no address, so its target
    // comes from elsewhere. A right click, a javascript: caption and a plain label open nothing.
    const ClickCase cases[] = {
        {"maker", nullptr, Qt::LeftButton, {QStringLiteral("https://www.example.com/?asker=Notara")}},
        {"shop", nullptr, Qt::LeftButton, {QStringLiteral("https://shop.example.com/?asker=Notara")}},
        {"maker", nullptr, Qt::RightButton, {}},
        {"maker", "https://other.example.com/", Qt::LeftButton,
         {QStringLiteral("https://other.example.com/?asker=Notara")}},
        {"maker", "javascript:alert(1)//", Qt::LeftButton, {}},
        {"author", nullptr, Qt::LeftButton, {}},
    };

    for (const ClickCase& c : cases) {
        // The std::string makes the + join text rather than add pointers, and the null caption is
        // replaced because a string can't be built from it.
        SCOPED_TRACE(std::string(c.label) + " " + (c.caption ? c.caption : ""));
        // A new opener and dialog for each case, so neither a changed caption nor a recorded
        // address carries over.
        RecordingLinkOpener opener;
        AboutDialog form(opener);
        form.show();
        if (c.caption)
            control<QLabel>(form, "maker")->setText(QString::fromUtf8(c.caption));
        QTest::mouseClick(control(form, c.label), c.button);
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_TRUE(form.isVisible()) << "a link leaves the window open";
    }
}

// Without a mouse: Tab goes from the OK button down through the two links and
// back, and Space or Enter opens the link that has focus.
TEST(AboutWindow, LinksOpenFromTheKeyboard)
{
    RecordingLinkOpener opener;
    AboutDialog form(opener);
    form.show();
    // QApplication::focusWidget() is null until one of the program's windows is active, so the
    // steps must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // `focused` names the widget that has focus before the key is pressed, so each row also checks
    // where the previous key led. After Return on the maker link, for example, the third row
    // expects focus to be there still.
    const struct {
        const char* focused;
        Qt::Key key;
        QStringList opened;
    } steps[] = {
        {"okButton", Qt::Key_Tab, {}},
        {"maker", Qt::Key_Return, {QStringLiteral("https://www.example.com/?asker=Notara")}},
        {"maker", Qt::Key_Tab, {}},
        {"shop", Qt::Key_Space, {QStringLiteral("https://shop.example.com/?asker=Notara")}},
        {"shop", Qt::Key_Tab, {}},
        {"okButton", Qt::Key_Tab, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.focused);
        // Ends the test at the first wrong stop, since the remaining keys would go to the wrong
        // widgets.
        ASSERT_EQ(QApplication::focusWidget(), control(form, step.focused));
        // Cleared before each key, so a step is compared with its own addresses only.
        opener.opened.clear();
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(opener.opened, step.opened);
        EXPECT_TRUE(form.isVisible());
    }
}

// Measures each caption in the font the label really gets, which may be a substitute where the
// named one is not installed. The layout test can't show this, as it only asks for the designed
// width or more.
TEST(AboutWindow, EveryLabelIsWideEnoughForItsText)
{
    RecordingLinkOpener opener;
    AboutDialog form(opener);
    form.show();
    for (const ControlCase& c : ControlCases) {
        SCOPED_TRACE(c.name);
        auto* label = control<QLabel>(form, c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString() << " in " << label->font().family().toStdString();
    }
    // The labels of one line do not cover each other.
    const QRect name = control(form, "author")->geometry();
    const QRect date = control(form, "date")->geometry();
    const QRect contact = control(form, "contact")->geometry();
    // QRect::right() is left + width - 1, the last column inside, so a strict comparison means no
    // shared column. As designed, the author label ends at 128 + 33 - 1 = 160, before the date at
    // 176, but a label widened for its text could reach its neighbour.
    EXPECT_LT(name.right(), date.left());
    EXPECT_LT(date.right(), contact.left());
}
