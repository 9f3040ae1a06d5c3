#pragma once

#include <QImage>
#include <QWidget>

namespace notara::widgets {

// A picture control: draws its picture at the top-left corner at its own
// (1x) size, from its 2x drawing on a dense screen, clipped to the control,
// and reports left clicks.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }

signals:
    void clicked(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_pressed = false;
};

} // namespace notara::widgets
