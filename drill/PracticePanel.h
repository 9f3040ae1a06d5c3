#pragma once

#include "drill/NotePictures.h"
#include "drill/PracticeRun.h"

#include <QObject>

class QLabel;
class QWidget;

namespace notara::keyboard {
class PianoKeyboard;
}

#include "widgets/PictureButton.h"

namespace notara::widgets {
class PictureBox;
}

namespace notara::drill {

class NoteNamePanel;

// What a run shows in the upper part of the window: the staff picture and
// the note-name panel beside it, the start/stop button, the
// right/wrong mark, the two counts and the status line.
class PracticePanel final : public QObject, public PracticeView, public PictureSlots {
    Q_OBJECT
public:
    PracticePanel(QWidget* area, keyboard::PianoKeyboard& piano, QObject* parent = nullptr);

    widgets::PictureBox* staffSlot() const { return m_staffSlot; }
    widgets::PictureBox* nameSlot() const { return m_nameSlot; }
    widgets::PictureButton* startButton() const { return m_startButton; }
    widgets::PictureButton* namePanelButton() const { return m_namePanelButton; }
    NoteNamePanel& namePanel() const { return *m_namePanel; }
    QLabel* statusLine() const { return m_statusLine; }
    // A small line under the counts: how the last run went.
    void showRunSummary(const QString& text);

    // The single note's picture slots and the name panel's button; reading
    // lines show their own panel there instead.
    void showPracticeSlots(bool shown);
    // The picture slots, their buttons and the status line move left by this
    // much on a narrow screen.
    void shiftLeft(int pixels);
    // The counts and their icons stand against the right edge.
    void placeScoreColumn(int windowWidth);
    // The run's summary under the counts starts no further left than this
    // (the reading line's panel reaches into the column).
    void keepSummaryRightOf(int left);
    // PracticeView
    void setRunning(bool running) override;
    void showStartSkin() override;
    void showStopSkin() override;
    void showMark(bool right) override;
    void hideMark() override;
    void showRightCount(int count) override;
    void showWrongCount(int count) override;
    void showNotePictures(const NotePicture& picture) override;
    void showNoteName(int note) override;
    void showIdlePictures() override;
    void pressKey(int note) override;
    void releaseKey(int note) override;

    // PictureSlots
    void showStaffPicture(const QImage& picture) override;
    void showNamePicture(const QImage& picture) override;

signals:
    void runningChanged(bool running);

private:
    void createSlots(QWidget* area);
    void createButtons(QWidget* area);
    void createLabels(QWidget* area);
    void updateStartButtonName(bool running);

    keyboard::PianoKeyboard& m_piano;
    widgets::PictureBox* m_staffSlot = nullptr;
    widgets::PictureBox* m_nameSlot = nullptr;
    widgets::PictureButton* m_namePanelButton = nullptr;
    widgets::PictureButton* m_startButton = nullptr;
    widgets::PictureButton* m_mark = nullptr;
    widgets::PictureButton* m_rightIcon = nullptr;
    widgets::PictureButton* m_wrongIcon = nullptr;
    // What the start button and the mark take on.
    widgets::ButtonSkin m_stopSkin;
    widgets::ButtonSkin m_startSkin;
    widgets::ButtonSkin m_rightSkin;
    widgets::ButtonSkin m_wrongSkin;
    QLabel* m_rightCount = nullptr;
    QLabel* m_wrongCount = nullptr;
    QLabel* m_statusLine = nullptr;
    QLabel* m_runSummary = nullptr;
    int m_windowWidth = 0;
    int m_summaryMinimumLeft = 0;
    NoteNamePanel* m_namePanel = nullptr;
};

} // namespace notara::drill
