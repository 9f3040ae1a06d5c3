// The drill's share of the main window: the practice run's commands and
// timers, what it shows, and the note-name panel's slide.
#include "app/MainWindow.h"

#include "drill/PictureBox.h"
#include "drill/NoteNamePanel.h"
#include "keyboard/PianoKey.h"

#include <QLabel>
#include <QTimer>

namespace notara::app {

// The window keeps no drill logic in these handlers: commands and timer ticks go straight to
// m_run.
void MainWindow::actStartExecute() { m_run.actStartExecute(); }
void MainWindow::actStopExecute() { m_run.actStopExecute(); }
void MainWindow::pngBtnStartClick() { m_run.pngBtnStartClick(); }
void MainWindow::ResetDrill() { m_run.ResetDrill(); }
void MainWindow::actCreateKeyExecute() { m_run.actCreateKeyExecute(); }
void MainWindow::tmrShowYinFuTimer() { m_run.tmrShowYinFuTimer(); }
void MainWindow::tmrShowAnswerTimer() { m_run.tmrShowAnswerTimer(); }

// The timer names run crosswise to these methods: advancing is timed by tmrShowAnswer, the time to
// answer by tmrShowYinFu.
void MainWindow::enableAdvance() { enableTimer(tmrShowAnswer); }
void MainWindow::disableAdvance() { tmrShowAnswer->stop(); }
void MainWindow::setAnswerTime(int milliseconds) { tmrShowYinFu->setInterval(milliseconds); }
void MainWindow::enableAnswerTime() { enableTimer(tmrShowYinFu); }
void MainWindow::disableAnswerTime() { tmrShowYinFu->stop(); }

// Copies the three faces only; the target keeps its own place, visibility and enabled state. The
// source buttons serve as stores of pictures.
void MainWindow::copySkin(keyboard::PictureButton* target, const keyboard::PictureButton* source)
{
    target->setImageNormal(source->imageNormal());
    target->setImageDown(source->imageDown());
    target->setImageOver(source->imageOver());
}

void MainWindow::showStartSkin() { copySkin(pngBtnStart, pngBtnStartSel); }
void MainWindow::showStopSkin() { copySkin(pngBtnStart, pngBtnStartNoSel); }

void MainWindow::showMark(bool right)
{
    pngBtnShow->setVisible(true);
    pngBtnShow->setEnabled(true);
    copySkin(pngBtnShow, right ? pngBtnRight : pngBtnWrong);
    // Draws the mark at once instead of waiting for the event loop to get to it.
    pngBtnShow->repaint();
}

void MainWindow::hideMark()
{
    pngBtnShow->setVisible(false);
    pngBtnShow->setEnabled(false);
}

void MainWindow::showRightCount(int count) { lblScore->setText(QString::number(count)); }
void MainWindow::showWrongCount(int count) { lblWrong->setText(QString::number(count)); }

void MainWindow::showNotePictures(int picture, bool nameOnly)
{
    // Qualified because this method hides the free function of the same name; unqualified, the
    // call would look for a member.
    drill::showNotePictures(*this, picture, nameOnly, m_state.namePanelShown);
}

void MainWindow::showIdlePictures()
{
    imgYinfu->setPicture(drill::loadNotePicture(QStringLiteral("stop")));
    imgNick->setPicture(drill::loadNotePicture(QStringLiteral("start")));
}

// Takes the same path as a left click on the key. No pointer is involved, so the position is given
// as -1, -1.
void MainWindow::pressKey(int note)
{
    actKeyMouseDownExecute(keyButton(note), Qt::LeftButton, keyboard::ShiftFlag::Left, -1, -1);
}

void MainWindow::releaseKey(int note)
{
    actKeyMouseUpExecute(keyButton(note), Qt::LeftButton, keyboard::ShiftFlag::Left, -1, -1);
}

// The flag flips first, since the button's skin and the direction of the slide both follow it.
// Pressed in mid-slide, the pictures turn back from where they are.
void MainWindow::actShowNickExecute()
{
    m_state.namePanelShown = !m_state.namePanelShown;
    copySkin(pngBtnShowNick, m_state.namePanelShown ? pngBtnHideNickSel : pngBtnShowNickSel);
    enableTimer(tmrShowNick);
}

void MainWindow::tmrShowNickTimer()
{
    // Each tick works from the pictures' present positions, so no separate progress is kept.
    const drill::NameSlideStep step =
        drill::nameSlideStep(m_state.namePanelShown, imgYinfu->x(), imgNick->x(), m_state.staffHomeLeft,
                             m_state.nameHomeLeft, m_state.pictureCentreLeft);
    // The last tick moves nothing; it ends the timer and, when the step says so, hides the name
    // picture.
    if (step.stop) {
        tmrShowNick->stop();
        if (step.hideName)
            imgNick->hide();
        return;
    }
    imgYinfu->show();
    imgNick->show();
    // Keeps the staff picture on top wherever the two overlap during the slide.
    imgYinfu->raise();
    imgYinfu->move(step.staffLeft, imgYinfu->y());
    imgNick->move(step.nameLeft, imgNick->y());
}

} // namespace notara::app
