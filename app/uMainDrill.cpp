// The drill's share of the main window: the practice run's commands and
// timers, what it shows, and the note-name panel's slide.
#include "app/uMain.h"

#include "app/PictureBox.h"
#include "drill/NickPanel.h"
#include "keyboard/PianoButton.h"

#include <QLabel>
#include <QTimer>

namespace notara::app {

void TMainForm::actStartExecute() { m_run.actStartExecute(); }
void TMainForm::actStopExecute() { m_run.actStopExecute(); }
void TMainForm::pngBtnStartClick() { m_run.pngBtnStartClick(); }
void TMainForm::ResetDrill() { m_run.ResetDrill(); }
void TMainForm::actCreateKeyExecute() { m_run.actCreateKeyExecute(); }
void TMainForm::tmrShowYinFuTimer() { m_run.tmrShowYinFuTimer(); }
void TMainForm::tmrShowAnswerTimer() { m_run.tmrShowAnswerTimer(); }

void TMainForm::enableAdvance() { enableTimer(tmrShowAnswer); }
void TMainForm::disableAdvance() { tmrShowAnswer->stop(); }
void TMainForm::setAnswerTime(int milliseconds) { tmrShowYinFu->setInterval(milliseconds); }
void TMainForm::enableAnswerTime() { enableTimer(tmrShowYinFu); }
void TMainForm::disableAnswerTime() { tmrShowYinFu->stop(); }

void TMainForm::copySkin(keyboard::TPNGButton* target, const keyboard::TPNGButton* source)
{
    target->setImageNormal(source->imageNormal());
    target->setImageDown(source->imageDown());
    target->setImageOver(source->imageOver());
}

void TMainForm::showStartSkin() { copySkin(pngBtnStart, pngBtnStartSel); }
void TMainForm::showStopSkin() { copySkin(pngBtnStart, pngBtnStartNoSel); }

void TMainForm::showMark(bool right)
{
    pngBtnShow->setVisible(true);
    pngBtnShow->setEnabled(true);
    copySkin(pngBtnShow, right ? pngBtnRight : pngBtnWrong);
    pngBtnShow->repaint();
}

void TMainForm::hideMark()
{
    pngBtnShow->setVisible(false);
    pngBtnShow->setEnabled(false);
}

void TMainForm::showRightCount(int count) { lblScore->setText(QString::number(count)); }
void TMainForm::showWrongCount(int count) { lblWrong->setText(QString::number(count)); }

void TMainForm::ShowNotePictures(int picture, bool nameOnly)
{
    drill::ShowNotePictures(*this, picture, nameOnly, m_state.NickShown);
}

void TMainForm::showIdlePictures()
{
    imgYinfu->setPicture(drill::LoadJpegResource(QStringLiteral("stop")));
    imgNick->setPicture(drill::LoadJpegResource(QStringLiteral("start")));
}

void TMainForm::pressKey(int note)
{
    actKeyMouseDownExecute(keyButton(note), Qt::LeftButton, keyboard::ShiftFlag::Left, -1, -1);
}

void TMainForm::releaseKey(int note)
{
    actKeyMouseUpExecute(keyButton(note), Qt::LeftButton, keyboard::ShiftFlag::Left, -1, -1);
}

void TMainForm::actShowNickExecute()
{
    m_state.NickShown = !m_state.NickShown;
    copySkin(pngBtnShowNick, m_state.NickShown ? pngBtnHideNickSel : pngBtnShowNickSel);
    enableTimer(tmrShowNick);
}

void TMainForm::tmrShowNickTimer()
{
    const drill::NickSlideStep step =
        drill::nickSlideStep(m_state.NickShown, imgYinfu->x(), imgNick->x(), m_state.YinfuHomeLeft,
                             m_state.NickHomeLeft, m_state.PictureCentreLeft);
    if (step.stop) {
        tmrShowNick->stop();
        if (step.hideNick)
            imgNick->hide();
        return;
    }
    imgYinfu->show();
    imgNick->show();
    imgYinfu->raise();
    imgYinfu->move(step.yinfuLeft, imgYinfu->y());
    imgNick->move(step.nickLeft, imgNick->y());
}

} // namespace notara::app
