/*
 * Paints the stored picture and reports a left click when a press and its release pair up through
 * m_pressed.
 */
#include "widgets/PictureBox.h"

#include "core/SharpPictures.h"

#include <QMouseEvent>
#include <QPainter>

namespace notara::widgets {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    drawPicture(painter, QPointF(0, 0), m_picture);
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears this, so the left release no
    // longer clicks.
    m_pressed = event->button() == Qt::LeftButton;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt's mouse grab also delivers a release made outside the control, hence the position check.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked(this);
}

} // namespace notara::widgets
