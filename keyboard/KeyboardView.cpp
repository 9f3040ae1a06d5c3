#include "keyboard/KeyboardView.h"

#include "core/SharpPictures.h"
#include "core/Pitch.h"
#include "keyboard/KeyboardAccessible.h"
#include "keyboard/KeyboardModel.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <utility>

namespace notara::keyboard {

namespace {

constexpr int PressedShift = 2;

} // namespace

KeyboardView::KeyboardView(const KeyboardModel& model, KeySkin skin, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_skin(std::move(skin))
    , m_sizes(m_skin.sizes())
{
    setObjectName(QStringLiteral("pianoKeys"));
    installKeyboardAccessibility();
    // 61 stops would bury the run's buttons in the Tab order, and the
    // computer keyboard plays the keys anyway.
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button held drive the pointer-over look.
    setMouseTracking(true);
    resize(keysSize());
    connect(&m_model, &KeyboardModel::keyChanged, this, [this](int note) {
        // Painted with the next frame, not at once: a flood of MIDI presses
        // must not paint once per message.
        update(keyRect(note));
        announce(note);
    });
}

QSize KeyboardView::sizeHint() const
{
    return keysSize();
}

QSize KeyboardView::keysSize() const
{
    return {WhiteKeyCount * m_sizes.whiteWidth, m_sizes.whiteHeight};
}

QRect KeyboardView::keyRect(int note) const
{
    return keyboard::keyRect(note, m_sizes, 0);
}

int KeyboardView::keyAt(QPoint point) const
{
    return keyboard::keyAt(point, m_sizes, 0);
}

QPoint KeyboardView::pointOn(int note) const
{
    const QRect rect = keyRect(note);
    if (keyColourOf(note) == KeyColour::Black)
        return rect.center();
    return {rect.center().x(), (m_sizes.blackHeight + rect.bottom()) / 2};
}

bool KeyboardView::pointerOver(int note) const
{
    if (m_grabbed)
        return note == m_grabbed && m_pointerOnGrabbed;
    return note != 0 && note == m_hovered;
}

bool KeyboardView::pressedLook(int note) const
{
    return note != 0 && note == m_grabbed && m_pointerOnGrabbed;
}

const QImage& KeyboardView::pictureOf(int note) const
{
    if (pressedLook(note))
        return m_skin.pressed(note);
    // The pointer-over picture is the rest picture, and it wins over a key
    // held by other means.
    if (pointerOver(note))
        return m_skin.rest(note);
    return m_model.isDown(note) ? m_skin.pressed(note) : m_skin.rest(note);
}

void KeyboardView::cancelPress()
{
    m_doubleClickPress = false;
    repaintKey(std::exchange(m_grabbed, 0));
}

void KeyboardView::clickKey(int note)
{
    if (!isKeyboardNote(note))
        return;
    emit keyPressed(note);
    emit keyClicked(note);
    emit keyReleased(note);
}

void KeyboardView::repaintKey(int note)
{
    if (isKeyboardNote(note))
        update(keyRect(note));
}

void KeyboardView::setHovered(int note)
{
    if (note == m_hovered)
        return;
    repaintKey(std::exchange(m_hovered, note));
    repaintKey(note);
}

void KeyboardView::mousePressEvent(QMouseEvent* event)
{
    press(event, false);
}

// Qt sends this in place of the second press of a double click.
void KeyboardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, true);
}

void KeyboardView::press(QMouseEvent* event, bool doubleClick)
{
    // The other buttons neither press, grab nor click.
    if (event->button() != Qt::LeftButton)
        return;
    const int note = keyAt(event->position().toPoint());
    if (!note)
        return;
    // Qt tells a double click by time and distance alone; on another key it
    // is a press of that key.
    m_doubleClickPress = doubleClick && note == m_lastPressed;
    m_lastPressed = note;
    repaintKey(std::exchange(m_grabbed, note));
    m_pointerOnGrabbed = true;
    m_hovered = note;
    repaintKey(note);
    emit keyPressed(note);
}

void KeyboardView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_grabbed) {
        setHovered(keyAt(pos));
        return;
    }
    // A key dragged off loses its pressed look at once, and regains it when
    // the pointer comes back; the keys it passes over are not touched.
    const bool inside = keyRect(m_grabbed).contains(pos);
    if (inside != m_pointerOnGrabbed) {
        m_pointerOnGrabbed = inside;
        repaintKey(m_grabbed);
    }
}

void KeyboardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_grabbed)
        return;
    const QPoint pos = event->position().toPoint();
    const int note = std::exchange(m_grabbed, 0);
    const bool doubleClick = std::exchange(m_doubleClickPress, false);
    repaintKey(note);
    setHovered(keyAt(pos));
    if (keyRect(note).contains(pos) && !doubleClick)
        emit keyClicked(note);
    emit keyReleased(note);
}

void KeyboardView::leaveEvent(QEvent* event)
{
    if (!m_grabbed)
        setHovered(0);
    QWidget::leaveEvent(event);
}

void KeyboardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // White keys first: the black ones stand in front of them.
    for (const KeyColour colour : {KeyColour::White, KeyColour::Black}) {
        for (int note = LowestNote; note <= HighestNote; ++note) {
            if (keyColourOf(note) == colour && event->rect().intersects(keyRect(note)))
                paintKey(painter, note);
        }
    }
}

void KeyboardView::paintKey(QPainter& painter, int note)
{
    const QRect rect = keyRect(note);
    const bool sunken = pressedLook(note);
    painter.save();
    painter.setClipRect(rect);

    // A push button's face lies behind each key; it shows at the rounded
    // corners and where a pressed key's picture moves aside.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect;
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    if (pointerOver(note))
        option.state |= QStyle::State_MouseOver;
    option.state |= sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const QImage& picture = pictureOf(note);
    const int shift = sunken ? PressedShift : 0;
    const QPoint topLeft(rect.left() + (rect.width() - picture.width()) / 2 + shift,
                         rect.top() + (rect.height() - picture.height()) / 2 + shift);
    drawPicture(painter, topLeft, picture);
    painter.restore();
}

void KeyboardView::announce(int note)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.pressed = true;
    QAccessibleStateChangeEvent stateChange(this, changed);
    stateChange.setChild(note - LowestNote);
    QAccessible::updateAccessibility(&stateChange);
}

} // namespace notara::keyboard
