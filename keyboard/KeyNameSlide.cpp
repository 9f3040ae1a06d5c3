#include "keyboard/KeyNameSlide.h"

#include "core/SharpPictures.h"
#include "core/Timers.h"
#include "keyboard/KeyboardLayout.h"

#include <QBackingStore>
#include <QTimer>
#include <QWidget>

namespace notara::keyboard {

KeyNameSlide::KeyNameSlide(QObject* parent)
    : QObject(parent)
    , m_timer(makePreciseTimer(this, "keyNameSlideTimer", 8))
{
}

void KeyNameSlide::setWindow(QWidget* window, int tallHeight, int shortHeight)
{
    m_window = window;
    m_tallHeight = tallHeight;
    m_shortHeight = shortHeight;
}

void KeyNameSlide::toggle()
{
    m_shown = !m_shown;
    if (!m_timer->isActive()) {
        prepareWindow();
        // The menu that was just closed is being repainted over: the first
        // step leaves the window to it.
        m_clock.start();
        m_lastPaint = 0;
        m_paintCost = m_timer->interval();
        m_paintedLastTick = false;
    }
    enableTimer(m_timer);
}

void KeyNameSlide::prepareWindow()
{
    if (!m_window || !m_window->isVisible())
        return;
    // The strip's drawing for a dense screen is decoded on its first paint;
    // here, not on a step.
    sharpPicture(m_picture, m_window->devicePixelRatioF());
    // A backing store that grows reallocates its shared memory with the X
    // server, and the slide grows it on every step down: made once for the
    // tall window, it is kept for every height of the slide. The window
    // repaints whole for it, now rather than on the first step.
    QBackingStore* store = m_window->backingStore();
    if (m_storeReserved || !store || store->size().height() >= m_tallHeight)
        return;
    m_storeReserved = true;
    store->resize(QSize(m_window->width(), m_tallHeight));
    m_window->repaint();
}

void KeyNameSlide::onTick()
{
    const int height = m_window ? m_window->height() : 0;
    const SlideStep step = keyNameSlideStep(m_shown, height, m_tallHeight, m_shortHeight);
    if (step.stop)
        m_timer->stop();
    // Qt repaints a resized window whole, which at twice the pixels or on a
    // busy machine takes longer than a step, and the steps would wait for it.
    // The X server gets every height on its tick; the window is painted once
    // half a step's time has passed since the last paint ended (every second
    // step, 62 times a second, when painting is quick), and on the last step.
    const double now = double(m_clock.nsecsElapsed()) / 1e6;
    if (m_paintedLastTick)
        m_paintCost = now - m_lastPaint;
    const int target = m_shown ? m_tallHeight : m_shortHeight;
    const bool paint = step.stop || step.height == target || !m_clock.isValid()
        || now - m_lastPaint >= m_paintCost + m_timer->interval() / 2.0;
    m_paintedLastTick = paint;
    if (paint)
        m_lastPaint = now;
    if (m_window && !paint)
        m_window->setUpdatesEnabled(false);
    emit heightRequested(step.height);
    if (m_window && paint && !m_window->updatesEnabled())
        m_window->setUpdatesEnabled(true);
}

} // namespace notara::keyboard
