#pragma once

#include <QObject>

class QTimer;

namespace notara::keyboard {
class PictureButton;
}

namespace notara::drill {

struct DrillState;
class PictureBox;

// The panel with the note's name in numbered notation: it slides out from
// behind the staff picture and back, 3 px a tick, and its button shows
// which way the next click moves it.
class NoteNamePanel final : public QObject {
    Q_OBJECT
public:
    struct Controls {
        PictureBox* staffSlot = nullptr;
        PictureBox* nameSlot = nullptr;
        keyboard::PictureButton* button = nullptr;
        const keyboard::PictureButton* showSkin = nullptr; // the button while the panel is closed
        const keyboard::PictureButton* hideSkin = nullptr; // and while it is open
    };

    NoteNamePanel(const Controls& controls, DrillState& state, QObject* parent = nullptr);

    // Both slots share the centre while the panel is closed.
    void centrePictures();
    void toggle();
    void onSlideTick();
    QTimer* slideTimer() const { return m_slide; }

private:
    void updateButtonName();

    Controls m_controls;
    DrillState& m_state;
    QTimer* m_slide = nullptr;
};

} // namespace notara::drill
