/*
 * Builds the widgets a practice run shows and carries out the run's view calls on them. The
 * constructor makes slots, buttons and labels before the NoteNamePanel, which borrows three of
 * them. Note pictures take a round trip: showNotePictures() hands this object to the free function
 * of the same name, which loads the images and calls back showStaffPicture() and, with the name
 * panel open, showNamePicture(). Placement has an order too: shiftLeft(), then the name panel's
 * centrePictures(), then placeScoreColumn(), which reads the home position recorded there.
 */
#include "drill/PracticePanel.h"

#include "core/Fonts.h"
#include "core/Resources.h"
#include "drill/NoteNamePanel.h"
#include "widgets/PictureBox.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"

#include <QLabel>

#include <algorithm>

namespace notara::drill {

namespace {


// A palette, not a style sheet: the labels look the same, and no style sheet
// machinery is set up for the window.
void showTextInRed(QWidget* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

widgets::PictureButton* makeButton(QWidget* area, const char* name, const QRect& rect,
                                   const widgets::ButtonSkin& skin = {})
{
    auto* button = new widgets::PictureButton(area);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(rect);
    button->setSkin(skin);
    return button;
}

} // namespace

PracticePanel::PracticePanel(QWidget* area, keyboard::PianoKeyboard& piano, QObject* parent)
    : QObject(parent)
    , m_piano(piano)
{
    createSlots(area);
    createButtons(area);
    createLabels(area);
    // Needs the slots and the button, whose present skin it takes as the hide skin, so it comes
    // last.
    m_namePanel = new NoteNamePanel({m_staffSlot, m_nameSlot, m_namePanelButton,
                                     widgets::ButtonSkin::fromWindowPictures(QStringLiteral("SHOWNICK")),
                                     m_namePanelButton->skin()},
                                    this);
}

void PracticePanel::createSlots(QWidget* area)
{
    auto makeSlot = [area](const char* name, int left) {
        auto* slot = new widgets::PictureBox(area);
        slot->setObjectName(QLatin1String(name));
        slot->setGeometry(left, 9, 250, 250);
        slot->setCursor(Qt::PointingHandCursor);
        return slot;
    };
    // The slots are 250 px wide, so 296 and 568 leave 22 px between them when the panel is open.
    m_staffSlot = makeSlot("staffPicture", 296);
    m_nameSlot = makeSlot("namePicture", 568);
    m_nameSlot->hide();
}

void PracticePanel::createButtons(QWidget* area)
{
    // The two that act are reached by Tab, in the order they stand; a click
    // leaves the focus where it was.
    using widgets::ButtonSkin;
    m_startSkin = ButtonSkin::fromWindowPictures(QStringLiteral("STARTSKIN"));
    m_stopSkin = ButtonSkin::fromWindowPictures(QStringLiteral("STOPSKIN"));
    m_rightSkin = ButtonSkin::fromWindowPictures(QStringLiteral("RIGHT"));
    m_wrongSkin = ButtonSkin::fromWindowPictures(QStringLiteral("WRONG"));
    m_namePanelButton = makeButton(area, "namePanelButton", {481, 265, 100, 35},
                                   ButtonSkin::fromWindowPictures(QStringLiteral("HIDENICK")));
    m_namePanelButton->setFocusPolicy(Qt::TabFocus);
    m_startButton = makeButton(area, "startButton", {601, 265, 100, 35}, m_startSkin);
    m_startButton->setFocusPolicy(Qt::TabFocus);
    // No run has called setRunning() yet, so the name is set here.
    updateStartButtonName(false);
    // Gets its picture in showMark(); until then it has an empty skin and stays hidden.
    m_mark = makeButton(area, "answerMark", {441, 263, 35, 35});
    m_mark->hide();
    m_rightIcon = makeButton(area, "rightIcon", {1104, 25, 35, 35}, m_rightSkin);
    m_rightIcon->setAccessibleName(tr("正确"));
    m_wrongIcon = makeButton(area, "wrongIcon", {1104, 98, 35, 35}, m_wrongSkin);
    m_wrongIcon->setAccessibleName(tr("错误"));
}

void PracticePanel::createLabels(QWidget* area)
{
    const QFont countFont = fontOf({QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                    QStringLiteral("WenQuanYi Micro Hei")}, 69, true);
    auto makeCount = [&](const char* name, int top) {
        auto* label = new QLabel(QStringLiteral("0"), area);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(984, top, 113, 65);
        // Right-aligned, so the last digit stays in place as the count grows.
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setFont(countFont);
        showTextInRed(label);
        return label;
    };
    m_rightCount = makeCount("rightCount", 12);
    m_wrongCount = makeCount("wrongCount", 84);

    m_statusLine = new QLabel(area);
    m_statusLine->setObjectName(QStringLiteral("midiStatus"));
    m_statusLine->setGeometry(320, 304, 545, 17);
    QFont statusFont = windowFont();
    statusFont.setPixelSize(13);
    statusFont.setBold(true);
    m_statusLine->setFont(statusFont);
    showTextInRed(m_statusLine);

    m_runSummary = new QLabel(area);
    m_runSummary->setObjectName(QStringLiteral("runSummary"));
    m_runSummary->setGeometry(957, 160, 185, 64);
    m_runSummary->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_runSummary->setWordWrap(true);
    m_runSummary->setFont(windowFont());
}

void PracticePanel::showRunSummary(const QString& text)
{
    m_runSummary->setText(text);
}

void PracticePanel::showPracticeSlots(bool shown)
{
    // Told first, so that a slide still under way does not show the slots again on its next tick.
    m_namePanel->setSlotsShown(shown);
    m_staffSlot->setVisible(shown);
    m_nameSlot->setVisible(shown && m_namePanel->isShown());
    m_namePanelButton->setVisible(shown);
    // The mark is not brought back with the slots; the next answer shows it.
    if (!shown)
        hideMark();
}

void PracticePanel::shiftLeft(int pixels)
{
    // The pointers differ in type, so the list's type is spelt out as the common base. The score
    // column is left out because placeScoreColumn() sets it from the window width.
    for (QWidget* w : std::initializer_list<QWidget*>{m_staffSlot, m_nameSlot, m_namePanelButton, m_startButton,
                                                     m_mark, m_statusLine})
        w->move(w->x() - pixels, w->y());
}

void PracticePanel::placeScoreColumn(int windowWidth)
{
    // Kept so that keepSummaryRightOf() can lay the column out again.
    m_windowWidth = windowWidth;
    m_rightCount->move(windowWidth - 180, m_rightCount->y());
    m_wrongCount->move(windowWidth - 180, m_wrongCount->y());
    m_rightIcon->move(windowWidth - 60, m_rightIcon->y());
    m_wrongIcon->move(windowWidth - 60, m_wrongIcon->y());
    // As wide as the space right of the open name panel allows.
    const int left = std::max({windowWidth - 300, m_namePanel->nameHomeLeft() + m_nameSlot->width() + 10,
                               m_summaryMinimumLeft});
    // With the name home at 568, a window 1000 px wide compares 700 with 568 + 250 + 10 = 828 and
    // starts the summary at 828, 162 px wide; at 1164 px the 864 from the edge wins and it is 290
    // px wide. Both assume no larger minimum.
    m_runSummary->setGeometry(left, m_runSummary->y(), windowWidth - 10 - left, m_runSummary->height());
}

void PracticePanel::keepSummaryRightOf(int left)
{
    m_summaryMinimumLeft = left;
    // Before the first placeScoreColumn() the width is 0 and the limit is just remembered.
    if (m_windowWidth > 0)
        placeScoreColumn(m_windowWidth);
}

void PracticePanel::setRunning(bool running)
{
    updateStartButtonName(running);
    // PracticeRun::start() calls this before it sets its own running flag, so listeners should go
    // by the argument and not ask the run.
    emit runningChanged(running);
}

// Named for what a click does, which follows the run even when the menu
// started it and the skin still shows the start picture.
void PracticePanel::updateStartButtonName(bool running)
{
    m_startButton->setAccessibleName(running ? tr("停止练习") : tr("开始练习"));
}

void PracticePanel::showStartSkin() { m_startButton->setSkin(m_startSkin); }
void PracticePanel::showStopSkin() { m_startButton->setSkin(m_stopSkin); }

void PracticePanel::showMark(bool right)
{
    m_mark->setVisible(true);
    m_mark->setEnabled(true);
    m_mark->setSkin(right ? m_rightSkin : m_wrongSkin);
    m_mark->setAccessibleName(right ? tr("正确") : tr("错误"));
    // Paints at once instead of waiting for the event loop.
    m_mark->repaint();
}

void PracticePanel::hideMark()
{
    m_mark->setVisible(false);
    m_mark->setEnabled(false);
}

// PracticeRun::reset() does not call these when it clears its counts, so the clearing leaves the
// labels as they are.
void PracticePanel::showRightCount(int count) { m_rightCount->setText(QString::number(count)); }
void PracticePanel::showWrongCount(int count) { m_wrongCount->setText(QString::number(count)); }

void PracticePanel::showNotePictures(const NotePicture& picture)
{
    // The qualifier is needed: without it the name finds this member, which takes one argument.
    drill::showNotePictures(*this, picture, m_namePanel->isShown());
}

void PracticePanel::showNoteName(int note)
{
    drill::showNoteName(*this, note);
}

void PracticePanel::showIdlePictures()
{
    m_staffSlot->setPicture(loadNotePicture(QStringLiteral("stop")));
    m_nameSlot->setPicture(loadNotePicture(QStringLiteral("start")));
}

// A press made for onAnswerTimeout() is matched by releaseKey() from the next onAdvance() or from
// stop(), unless the learner plays that note first.
void PracticePanel::pressKey(int note) { m_piano.play(note, keyboard::KeySource::Reveal); }
void PracticePanel::releaseKey(int note) { m_piano.release(note); }
void PracticePanel::showStaffPicture(const QImage& picture) { m_staffSlot->setPicture(picture); }
void PracticePanel::showNamePicture(const QImage& picture) { m_nameSlot->setPicture(picture); }

} // namespace notara::drill
