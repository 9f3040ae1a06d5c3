/*
 * Slides one picture slot out from behind another and back, driven by a timer. toggle() flips the
 * open state at once and starts the timer; onSlideTick() then asks nameSlideStep() for the next
 * positions until that reports a stop. centrePictures() has to run first, since it records the
 * resting places the slide moves between.
 */
#include "drill/NoteNamePanel.h"

#include "core/Timers.h"
#include "drill/NameSlide.h"
#include "widgets/PictureBox.h"
#include "widgets/PictureButton.h"

namespace notara::drill {

NoteNamePanel::NoteNamePanel(const Controls& controls, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
    , m_slide(makePreciseTimer(this, "namePanelSlideTimer", 5))
{
    updateButtonName();
}

void NoteNamePanel::centrePictures()
{
    widgets::PictureBox* staff = m_controls.staffSlot;
    widgets::PictureBox* name = m_controls.nameSlot;
    // Both homes are read before either slot moves, so call this while the slots stand apart; a
    // second call would take the shared centre for both homes.
    m_nameHomeLeft = name->x();
    m_staffHomeLeft = staff->x();
    m_centreLeft = pictureCentreLeft(m_staffHomeLeft, m_nameHomeLeft, staff->width());
    staff->move(m_centreLeft, staff->y());
    name->move(m_centreLeft, name->y());
}

void NoteNamePanel::toggle()
{
    m_shown = !m_shown;
    m_controls.button->setSkin(m_shown ? m_controls.hideSkin : m_controls.showSkin);
    updateButtonName();
    enableTimer(m_slide);
}

// Named for what a click does to the panel.
void NoteNamePanel::updateButtonName()
{
    if (m_controls.button)
        m_controls.button->setAccessibleName(m_shown ? tr("隐藏唱名窗口") : tr("显示唱名窗口"));
}

void NoteNamePanel::onSlideTick()
{
    widgets::PictureBox* staff = m_controls.staffSlot;
    widgets::PictureBox* name = m_controls.nameSlot;
    const NameSlideStep step = nameSlideStep(m_shown, staff->x(), name->x(), m_staffHomeLeft,
                                             m_nameHomeLeft, m_centreLeft);
    if (step.stop) {
        m_slide->stop();
        if (step.hideName)
            name->hide();
        return;
    }
    if (m_slotsShown) {
        staff->show();
        name->show();
    }
    // Keeps the staff on top, so the name passes behind it.
    staff->raise();
    staff->move(step.staffLeft, staff->y());
    name->move(step.nameLeft, name->y());
}

} // namespace notara::drill
