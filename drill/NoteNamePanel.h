#pragma once

#include <QObject>

class QTimer;

#include "widgets/PictureButton.h"

namespace notara::widgets {
class PictureBox;
}

namespace notara::drill {

// The panel with the note's name in numbered notation: it slides out from
// behind the staff picture and back, 3 px a tick, and its button shows
// which way the next click moves it.
class NoteNamePanel final : public QObject {
    Q_OBJECT
public:
    struct Controls {
        widgets::PictureBox* staffSlot = nullptr;
        widgets::PictureBox* nameSlot = nullptr;
        widgets::PictureButton* button = nullptr;
        widgets::ButtonSkin showSkin; // the button while the panel is closed
        widgets::ButtonSkin hideSkin; // and while it is open
    };

    explicit NoteNamePanel(const Controls& controls, QObject* parent = nullptr);

    // Open, or on its way there.
    bool isShown() const { return m_shown; }
    // While reading lines stand in the slots' place, a slide moves the slots
    // without showing them.
    void setSlotsShown(bool shown) { m_slotsShown = shown; }
    // Where the slots stand with the panel open, and the left they share
    // while it is closed; set by centrePictures().
    int staffHomeLeft() const { return m_staffHomeLeft; }
    int nameHomeLeft() const { return m_nameHomeLeft; }
    int centreLeft() const { return m_centreLeft; }

    // Both slots share the centre while the panel is closed.
    void centrePictures();
    void toggle();
    void onSlideTick();
    QTimer* slideTimer() const { return m_slide; }

private:
    void updateButtonName();

    Controls m_controls;
    QTimer* m_slide = nullptr;
    bool m_slotsShown = true;
    bool m_shown = false;
    int m_staffHomeLeft = 0;
    int m_nameHomeLeft = 0;
    int m_centreLeft = 0;
};

} // namespace notara::drill
