#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QSize>
#include <QStaticText>
#include <QString>

namespace notara::widgets {

enum class ButtonStyle { Default, Flat };
enum class ButtonLayout { ImageAbove, ImageBelow };
enum class PressState { Up, Down, Disabled };

// The three pictures a button shows: at rest, pressed, and under the pointer.
struct ButtonSkin {
    QImage normal;
    QImage down;
    QImage over;

    // NAME_NORMAL, NAME_DOWN and NAME_OVER of the window pictures.
    static ButtonSkin fromWindowPictures(const QString& name);
};

// A button drawn from pictures: a rest picture, optional pictures for the
// pointer resting on it and for the pressed look, and a darkened copy of the
// rest picture for the disabled state.
//
// A real button to assistive tools and, given a focus policy, to the
// keyboard: Space presses it while held, Enter clicks it. The mouse is its
// own: the base class's press handling is bypassed, so a drag off keeps the
// grab and only the left button presses; the second press of a double click
// does not click. clicked(QObject*) hides the base class's clicked(bool);
// every click emits both.
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setImageNormal(const QImage& image);
    QImage imageNormal() const { return m_imageNormal; }
    void setImageOver(const QImage& image);
    QImage imageOver() const { return m_imageOver; }
    void setImageDown(const QImage& image);
    QImage imageDown() const { return m_imageDown; }
    void setSkin(const ButtonSkin& skin);
    ButtonSkin skin() const { return {m_imageNormal, m_imageDown, m_imageOver}; }
    // Darkened when first asked for: most buttons are never drawn disabled.
    const QImage& disabledImage() const;

    void setButtonStyle(ButtonStyle style);
    ButtonStyle buttonStyle() const { return m_buttonStyle; }
    void setButtonLayout(ButtonLayout layout);
    ButtonLayout buttonLayout() const { return m_buttonLayout; }
    void setCaption(const QString& caption);
    QString caption() const { return m_caption; }
    PressState pressState() const;
    // Forgets a left press whose release never came here (a modal box that
    // opened meanwhile took it), so the button is no longer drawn pressed.
    void cancelPress();
    bool pointerOver() const { return m_pointerOver; }

    // The picture the drawing rule picks for the present state.
    QImage currentPicture() const { return pictureToDraw(); }

signals:
    void clicked(QObject* sender);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A mouse press dragged off the button loses its look; a held Space
    // keeps it wherever the pointer is.
    bool pressedLook() const { return isDown() && (m_pointerOver || !m_downByMouse); }
    const QImage& pictureToDraw() const;
    // Draws at the picture's 1x size, from its 2x drawing on a dense screen.
    void drawPictureAt(QPainter& painter, const QPoint& topLeft, const QImage& picture) const;
    void press(QMouseEvent* event, bool doubleClick);
    void setPointerOver(bool over);
    void measureCaption();
    void paintBackground(QPainter& painter);
    void paintFocus(QPainter& painter);

    QImage m_imageNormal;
    QImage m_imageOver;
    QImage m_imageDown;
    mutable QImage m_imageDisabled;
    mutable QImage m_imageDisabledSharp;
    ButtonStyle m_buttonStyle = ButtonStyle::Default;
    ButtonLayout m_buttonLayout = ButtonLayout::ImageAbove;
    QString m_caption;
    QStaticText m_captionText;
    QSize m_captionSize;
    bool m_pointerOver = false;
    // The button is down because of a left mouse press, not Space.
    bool m_downByMouse = false;
    // The left press that began the current grab was the second press of a
    // double click, whose release must not count as another click.
    bool m_doubleClickPress = false;
};

} // namespace notara::widgets
