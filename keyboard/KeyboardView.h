#pragma once

#include "keyboard/KeySkin.h"

#include <QWidget>

namespace notara::keyboard {

class KeyboardModel;

// The 61 keys as one painted widget: each key drawn from the skin as the
// model holds it, and the mouse on the keys. A left press grabs the key it
// hit until the release, wherever the pointer goes; dragged off, the key
// loses its sunken look but stays drawn held while its note sounds, and a
// release there is no click. The second press of a double click sounds but
// its release does not click.
class KeyboardView : public QWidget {
    Q_OBJECT
public:
    KeyboardView(const KeyboardModel& model, KeySkin skin, QWidget* parent = nullptr);

    const KeySkin& skin() const { return m_skin; }
    // In the view's own coordinates; black keys lie in front of white ones.
    QRect keyRect(int note) const;
    int keyAt(QPoint point) const;
    // A point that hits the key: below the black keys on a white one.
    QPoint pointOn(int note) const;

    // The key the left button holds, 0 for none.
    int grabbedKey() const { return m_grabbed; }
    bool pointerOver(int note) const;
    // Held by the left button with the pointer on it: drawn shifted and sunken.
    bool pressedLook(int note) const;
    // The picture the key shows now.
    const QImage& pictureOf(int note) const;
    bool looksPressed(int note) const { return &pictureOf(note) == &m_skin.pressed(note); }

    // Forgets a press whose release never came here (a modal box that opened
    // meanwhile took it).
    void cancelPress();
    // What an assistive tool's press does: a whole click, pressed, clicked
    // and released, so the key sounds and no key is left down.
    void clickKey(int note);

    QSize sizeHint() const override;

signals:
    void keyPressed(int note);
    void keyClicked(int note);
    void keyReleased(int note);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize keysSize() const;
    void press(QMouseEvent* event, bool doubleClick);
    void setHovered(int note);
    void repaintKey(int note);
    void paintKey(QPainter& painter, int note);
    void announce(int note);

    const KeyboardModel& m_model;
    KeySkin m_skin;
    KeySizes m_sizes;
    int m_grabbed = 0;
    bool m_pointerOnGrabbed = false;
    int m_hovered = 0;
    // The key of the last left press, which a double click must hit again.
    int m_lastPressed = 0;
    bool m_doubleClickPress = false;
};

} // namespace notara::keyboard
