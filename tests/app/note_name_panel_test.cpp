/*
 * Checks the sliding panel that shows a note's name beside the staff: its movement tick by tick,
 * the two ways to toggle it, and which picture its slot holds during and outside a run. PanelRig
 * builds a whole main window and plays the slide by calling onSlideTick() itself; no event loop
 * runs, so positions after a given number of ticks are exact. Both slots start at left 432 and
 * move 3 pixels a tick in opposite directions, to 296 and 568, and closing runs the same way back.
 */
#include "widgets/PictureBox.h"
#include "app/MainWindow.h"
#include "drill/NoteNamePanel.h"
#include "drill/PracticePanel.h"
#include "keyboard/PianoKeyboard.h"
#include "drill/NotePictures.h"
#include "keyboard/KeyboardView.h"
#include "widgets/PictureButton.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using notara::widgets::PictureBox;
using notara::app::MainWindow;
using notara::testing::FakePlatform;

namespace {

// The window and short ways to the parts under test. The lookups return null for a name that is
// not found, and the tests use the results unchecked.
struct PanelRig {
    PanelRig() { form = std::make_unique<MainWindow>(fake.platform); }

    QTimer* slide() { return form->findChild<QTimer*>(QStringLiteral("namePanelSlideTimer")); }
    QAction* menuItem() { return form->findChild<QAction*>(QStringLiteral("namePanelAction")); }
    PictureBox* staff() { return form->findChild<PictureBox*>(QStringLiteral("staffPicture")); }
    PictureBox* name() { return form->findChild<PictureBox*>(QStringLiteral("namePicture")); }
    notara::widgets::PictureButton* button(const char* objectName)
    {
        return form->findChild<notara::widgets::PictureButton*>(QLatin1String(objectName));
    }
    // SHOWNICK or HIDENICK, the window pictures of the button's two skins.
    bool buttonReads(const char* skin)
    {
        // The button is identified by its picture, because which skin it wears is what tells
        // whether it offers to show or to hide the panel.
        return button("namePanelButton")->imageNormal()
            == notara::widgets::ButtonSkin::fromWindowPictures(QLatin1String(skin)).normal;
    }
    // Plays ticks until the timer stops and returns how many it took, counting the last one, which
    // moves nothing and only ends the slide. The limit of 1000 ends the loop if the timer never
    // stops.
    int slideToTheEnd()
    {
        int ticks = 0;
        while (slide()->isActive() && ticks < 1000) {
            form->noteNamePanel().onSlideTick();
            ++ticks;
        }
        return ticks;
    }
    std::pair<int, int> lefts() { return {staff()->x(), name()->x()}; }
    // A left click on the key, as the learner's mouse gives it.
    void click(int note)
    {
        auto* keys = form->pianoKeyboard().view();
        QTest::mouseClick(keys, Qt::LeftButton, {}, keys->pointOn(note));
    }

    // Declared before the window, so it is built first and destroyed last.
    FakePlatform fake;
    std::unique_ptr<MainWindow> form;
};

} // namespace

TEST(NickPanel, OpensByItselfAtStartUp)
{
    PanelRig rig;
    EXPECT_EQ(rig.form->noteNamePanel().centreLeft(), 432);
    // Both slots start at the same place, and only the slide pulls them apart.
    EXPECT_EQ(rig.lefts(), std::make_pair(432, 432));
    EXPECT_TRUE(rig.form->noteNamePanel().isShown());
    EXPECT_TRUE(rig.slide()->isActive());
    EXPECT_EQ(rig.slide()->interval(), 5);
    EXPECT_TRUE(rig.menuItem()->isChecked());
    EXPECT_TRUE(rig.buttonReads("HIDENICK")) << "the button reads 隐藏唱名窗口";

    rig.form->noteNamePanel().onSlideTick();
    EXPECT_EQ(rig.lefts(), std::make_pair(429, 435));
    EXPECT_TRUE(rig.name()->isVisible() || !rig.name()->isHidden());
    // Each slot travels 432 - 296 = 136 pixels: 45 steps of 3 make 135 and the 46th covers the
    // last one. One tick was played above, so 45 steps and the closing tick remain, which is 46.
    EXPECT_EQ(rig.slideToTheEnd(), 46) << "46 steps in all, the last one shorter, then one tick that notices";
    EXPECT_EQ(rig.lefts(), std::make_pair(296, 568));
    EXPECT_FALSE(rig.name()->isHidden());
}

TEST(NickPanel, MenuItemHidesAndShowsWithItsMark)
{
    PanelRig rig;
    rig.slideToTheEnd();
    // Triggering the item flips its mark as well as the panel, so the two change together here.
    rig.menuItem()->trigger();
    EXPECT_FALSE(rig.menuItem()->isChecked());
    EXPECT_FALSE(rig.form->noteNamePanel().isShown());
    EXPECT_TRUE(rig.buttonReads("SHOWNICK"));
    rig.form->noteNamePanel().onSlideTick();
    EXPECT_EQ(rig.lefts(), std::make_pair(299, 565));
    // Closing keeps the name slot in sight until both slots meet.
    for (int tick = 0; tick < 44; ++tick)
        rig.form->noteNamePanel().onSlideTick();
    // 45 ticks have moved the staff slot from 296 to 431, one pixel short of the centre, so the
    // name slot must still be in sight.
    EXPECT_FALSE(rig.name()->isHidden());
    rig.slideToTheEnd();
    EXPECT_EQ(rig.lefts(), std::make_pair(432, 432));
    EXPECT_TRUE(rig.name()->isHidden());

    rig.menuItem()->trigger();
    EXPECT_TRUE(rig.menuItem()->isChecked());
    rig.slideToTheEnd();
    EXPECT_EQ(rig.lefts(), std::make_pair(296, 568));
}

TEST(NickPanel, ButtonLeavesTheMenuMarkAlone)
{
    PanelRig rig;
    rig.slideToTheEnd();
    rig.form->noteNamePanel().toggle(); // the button's click
    EXPECT_FALSE(rig.form->noteNamePanel().isShown());
    // toggle() does not write back to the menu item, so the mark stays set although the panel is
    // closed.
    EXPECT_TRUE(rig.menuItem()->isChecked());
    rig.slideToTheEnd();
    EXPECT_TRUE(rig.name()->isHidden());
}

TEST(NickPanel, ToggleMidSlideReversesFromWhereItStands)
{
    PanelRig rig;
    for (int tick = 0; tick < 10; ++tick)
        rig.form->noteNamePanel().onSlideTick();
    // Ten ticks of 3 pixels: 432 - 30 = 402 and 432 + 30 = 462. The toggle then turns the movement
    // round from there instead of jumping to an end.
    EXPECT_EQ(rig.lefts(), std::make_pair(402, 462));
    rig.menuItem()->trigger();
    rig.form->noteNamePanel().onSlideTick();
    EXPECT_EQ(rig.lefts(), std::make_pair(405, 459));
    // From 405 back to 432 is 27 pixels, nine steps of 3; the tenth tick finds the slots together,
    // hides the name and stops the timer.
    EXPECT_EQ(rig.slideToTheEnd(), 10) << "nine more steps, then the tick that hides";
    EXPECT_TRUE(rig.name()->isHidden());

    // Toggling twice quickly leaves the panel where it started.
    rig.menuItem()->trigger();
    // One step apart, then closed again: the slots go to 429 and 435 and must return to the
    // centre.
    rig.form->noteNamePanel().onSlideTick();
    rig.menuItem()->trigger();
    rig.slideToTheEnd();
    EXPECT_EQ(rig.lefts(), std::make_pair(432, 432));
}

TEST(NickPanel, WhatTheNameSlotHolds)
{
    PanelRig rig;
    rig.slideToTheEnd();
    EXPECT_EQ(rig.name()->picture(), notara::drill::loadNotePicture(QStringLiteral("START")));

    // A run with the panel shown loads each note's name.
    rig.form->practiceRun().start();
    // start() only begins the lead-in; the first note is drawn by onAdvance(), so target() is read
    // after it.
    rig.form->practiceRun().onAdvance();
    const int first = rig.form->practiceRun().target();
    // The picture's number is 500 plus the note, so note 60 would load yinfu560.
    EXPECT_EQ(rig.name()->picture(), notara::drill::loadNotePicture(QStringLiteral("yinfu%1").arg(500 + first)));

    // Hidden during the run: the staff goes on, the name stays the last one.
    rig.menuItem()->trigger();
    // Clicking the target answers the note, and the advance then draws the next one with the panel
    // hidden.
    rig.click(first);
    rig.form->practiceRun().onAdvance();
    const int second = rig.form->practiceRun().target();
    EXPECT_EQ(rig.staff()->picture(),
              notara::drill::loadNotePicture(notara::drill::pictureResourceName(rig.form->practiceRun().targetPicture())));
    EXPECT_EQ(rig.name()->picture(), notara::drill::loadNotePicture(QStringLiteral("yinfu%1").arg(500 + first)))
        << "no name picture is loaded for note " << second;
    rig.form->practiceRun().stop();

    // Idle with the panel hidden: a key click loads its name out of sight.
    rig.slideToTheEnd();
    // Unlike a note drawn in a run, a click while idle loads the name even though the slot is
    // hidden: 500 + 73 gives 573.
    rig.click(73);
    EXPECT_TRUE(rig.name()->isHidden());
    EXPECT_EQ(rig.name()->picture(), notara::drill::loadNotePicture(QStringLiteral("yinfu573")));
}
