#include "widgets/PictureButton.h"

#include "core/Resources.h"
#include "core/SharpPictures.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <utility>

namespace notara::widgets {

namespace {

constexpr int DefaultSize = 23;
constexpr int CaptionGap = 4;
constexpr int PressedShift = 2;
constexpr int FocusLineWidth = 2;
constexpr qreal FocusRadius = 3.0;

QImage darkened(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // No longer the loaded picture: its 2x drawing must not be drawn for it.
    result.setText(QLatin1String(PictureSourceKey), QString());
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgba(qRed(pixel) / 2, qGreen(pixel) / 2, qBlue(pixel) / 2, qAlpha(pixel));
        }
    }
    return result;
}

} // namespace

PictureButton::PictureButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Moves without a button held drive the pointer-over look.
    setMouseTracking(true);
    resize(DefaultSize, DefaultSize);
    // The one place clicked(QObject*) is sent from, whoever clicked: the
    // mouse, Space, Enter or an assistive tool's press action.
    connect(this, &QAbstractButton::clicked, this, [this] { emit clicked(this); });
}

PressState PictureButton::pressState() const
{
    if (!isEnabled())
        return PressState::Disabled;
    return isDown() ? PressState::Down : PressState::Up;
}

void PictureButton::setImageNormal(const QImage& image)
{
    m_imageNormal = image;
    m_imageDisabled = QImage();
    m_imageDisabledSharp = QImage();
    update();
}

void PictureButton::setImageOver(const QImage& image)
{
    m_imageOver = image;
    update();
}

ButtonSkin ButtonSkin::fromWindowPictures(const QString& name)
{
    return {uiPicture(name + QStringLiteral("_NORMAL")), uiPicture(name + QStringLiteral("_DOWN")),
            uiPicture(name + QStringLiteral("_OVER"))};
}

void PictureButton::setSkin(const ButtonSkin& skin)
{
    setImageNormal(skin.normal);
    setImageDown(skin.down);
    setImageOver(skin.over);
}

void PictureButton::setImageDown(const QImage& image)
{
    m_imageDown = image;
    update();
}

void PictureButton::setButtonStyle(ButtonStyle style)
{
    if (style == m_buttonStyle)
        return;
    m_buttonStyle = style;
    update();
}

void PictureButton::setButtonLayout(ButtonLayout layout)
{
    if (layout == m_buttonLayout)
        return;
    m_buttonLayout = layout;
    update();
}

void PictureButton::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    m_captionText.setText(caption);
    measureCaption();
    update();
}

const QImage& PictureButton::pictureToDraw() const
{
    if (pressedLook() && !m_imageDown.isNull())
        return m_imageDown;
    if (m_pointerOver && !m_imageOver.isNull() && isEnabled())
        return m_imageOver;
    if (!isEnabled() && !m_imageNormal.isNull())
        return disabledImage();
    return m_imageNormal;
}

const QImage& PictureButton::disabledImage() const
{
    if (m_imageDisabled.isNull())
        m_imageDisabled = darkened(m_imageNormal);
    return m_imageDisabled;
}

void PictureButton::cancelPress()
{
    m_doubleClickPress = false;
    m_downByMouse = false;
    setDown(false);
}

void PictureButton::setPointerOver(bool over)
{
    if (over == m_pointerOver)
        return;
    m_pointerOver = over;
    update();
}

void PictureButton::measureCaption()
{
    const QFontMetrics metrics = fontMetrics();
    m_captionSize = m_caption.isEmpty()
        ? QSize()
        : QSize(metrics.horizontalAdvance(m_caption), metrics.height());
}

bool PictureButton::event(QEvent* event)
{
    // A disabled QAbstractButton swallows the mouse; this one lets it through
    // to what lies behind, as it always has.
    if (!isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            // Past QAbstractButton::event on purpose: it is the one that swallows these.
            return QWidget::event(event); // NOLINT(bugprone-parent-virtual-call): see above
        default:
            break;
        }
    }
    return QAbstractButton::event(event);
}

void PictureButton::changeEvent(QEvent* event)
{
    // The base class lets go of a press when the button is disabled.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_downByMouse = false;
    if (event->type() == QEvent::FontChange) {
        measureCaption();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    setPointerOver(true);
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    setPointerOver(false);
    QAbstractButton::leaveEvent(event);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    press(event, false);
}

// Qt sends this in place of the second press of a double click.
void PictureButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, true);
}

void PictureButton::press(QMouseEvent* event, bool doubleClick)
{
    if (event->button() == Qt::LeftButton) {
        m_doubleClickPress = doubleClick;
        if (!isDown()) {
            m_downByMouse = true;
            setDown(true);
        }
    }
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool inside = rect().contains(pos);
    if (inside && !m_pointerOver && !isDown())
        setPointerOver(true);
    // While a button is held Qt keeps enter and leave back until the release,
    // yet a key dragged off must lose its pressed look at once, and regain it
    // when the pointer comes back.
    if (event->buttons() != Qt::NoButton)
        setPointerOver(inside);
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const bool inside = rect().contains(pos);
    // Only the left button presses and captures the pointer.
    if (event->button() != Qt::LeftButton)
        return;

    const bool doubleClick = std::exchange(m_doubleClickPress, false);
    m_downByMouse = false;
    setDown(false);
    if (inside && !doubleClick)
        emit QAbstractButton::clicked(isChecked());
}

void PictureButton::keyPressEvent(QKeyEvent* event)
{
    // A mouse press that lost its release to a focus change left this set.
    if (!isDown())
        m_downByMouse = false;
    // Space is the base class's: down while held, a click on its release.
    // Enter and Return click at once, as on a dialog's button; a held one
    // does not click again.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
}

void PictureButton::paintBackground(QPainter& painter)
{
    if (m_buttonStyle == ButtonStyle::Default) {
        QStyleOptionButton option;
        option.initFrom(this);
        // The focus is shown by paintFocus alike in both styles, and only
        // when the keyboard brought it.
        option.state &= ~QStyle::State_HasFocus;
        option.state |= pressedLook() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        return;
    }

    if (!isEnabled())
        return;
    const bool sunken = pressedLook();
    if (!sunken && !m_pointerOver && !isDown())
        return;
    const QColor topLeft = palette().color(sunken ? QPalette::Dark : QPalette::Light);
    const QColor bottomRight = palette().color(sunken ? QPalette::Light : QPalette::Dark);
    const int w = width();
    const int h = height();
    painter.fillRect(0, 0, w, 1, topLeft);
    painter.fillRect(0, 1, 1, h - 1, topLeft);
    painter.fillRect(1, h - 1, w - 1, 1, bottomRight);
    painter.fillRect(w - 1, 1, 1, h - 2, bottomRight);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBackground(painter);

    const QImage& picture = pictureToDraw();
    const bool hasCaption = !m_caption.isEmpty();
    const int captionHeight = hasCaption ? m_captionSize.height() : 0;
    const int gap = hasCaption ? CaptionGap : 0;
    const int shift = pressedLook() ? PressedShift : 0;

    const int top = (height() - picture.height() - gap - captionHeight) / 2 + shift;
    int pictureY = top;
    int captionY = top + picture.height() + gap;
    if (m_buttonLayout == ButtonLayout::ImageBelow) {
        captionY = top;
        pictureY = top + captionHeight + gap;
    }

    if (!picture.isNull())
        drawPictureAt(painter, QPoint((width() - picture.width()) / 2 + shift, pictureY), picture);

    if (hasCaption) {
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawStaticText(QPoint((width() - m_captionSize.width()) / 2 + shift, captionY),
                               m_captionText);
    }
    paintFocus(painter);
}

void PictureButton::drawPictureAt(QPainter& painter, const QPoint& topLeft, const QImage& picture) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The darkened copy has no 2x drawing of its own; on a dense screen the
    // rest picture's is darkened instead.
    if (&picture != &m_imageDisabled || ratio <= 1.0) {
        drawPicture(painter, topLeft, picture);
        return;
    }
    if (m_imageDisabledSharp.isNull()) {
        const QImage sharp = sharpPicture(m_imageNormal, ratio);
        m_imageDisabledSharp = sharp.devicePixelRatio() > 1.0 ? darkened(sharp) : m_imageDisabled;
    }
    drawAtSize(painter, topLeft, QSizeF(picture.size()), m_imageDisabledSharp);
}

void PictureButton::paintFocus(QPainter& painter)
{
    // A mouse user never sees it: the window marks focus that came by Tab.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusLineWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = FocusLineWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), FocusRadius, FocusRadius);
    painter.restore();
}

} // namespace notara::widgets
