#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>

class QTimer;
class QWidget;

namespace notara::keyboard {

// The key-name strip under the keys shows by growing the window and hides by
// shrinking it, 3 px every 8 ms. The window says how tall it is either way;
// this says how tall it should be next.
class KeyNameSlide : public QObject {
    Q_OBJECT
public:
    explicit KeyNameSlide(QObject* parent = nullptr);

    // The window the slide resizes and its two heights.
    void setWindow(QWidget* window, int tallHeight, int shortHeight);
    // The strip's picture, decoded for a dense screen before the first step.
    void setStripPicture(const QImage& picture) { m_picture = picture; }
    int tallHeight() const { return m_tallHeight; }
    int shortHeight() const { return m_shortHeight; }

    bool isShown() const { return m_shown; }
    // Shows a hidden strip and hides a shown one; a toggle during the slide
    // turns it round.
    void toggle();
    void onTick();
    QTimer* timer() const { return m_timer; }

signals:
    // The window's height for this step.
    void heightRequested(int height);

private:
    void prepareWindow();

    QWidget* m_window = nullptr;
    QImage m_picture;
    QTimer* m_timer = nullptr;
    int m_tallHeight = 0;
    int m_shortHeight = 0;
    bool m_shown = false;
    bool m_storeReserved = false;
    // When the window was last painted (ms on m_clock) and how long that
    // took, up to the next tick.
    QElapsedTimer m_clock;
    double m_lastPaint = 0;
    double m_paintCost = 0;
    bool m_paintedLastTick = false;
};

} // namespace notara::keyboard
