#include "keyboard/PianoKeyboard.h"

#include "core/SharpPictures.h"
#include "core/Timers.h"

#include "drill/DrillState.h"
#include "drill/Pitch.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/PianoKey.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace notara::keyboard {

PianoKeyboard::PianoKeyboard(drill::DrillState& state, midi::MidiOutputPort& output, ErrorReporter report,
                             QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_output(output)
    , m_report(std::move(report))
    , m_slide(makePreciseTimer(this, "keyNameSlideTimer", 8))
{
}

void PianoKeyboard::createSkins(QWidget* area)
{
    m_area = area;
    OnScreenKeyboard::loadSkins(m_state);
    m_keys.createTemplates(m_state);
    m_keys.createStrip(area, m_state);
}

void PianoKeyboard::createKeys(QWidget* area)
{
    m_area = area;
    m_keys.createKeys(area, m_state);
    for (int note = drill::LowestNote; note <= drill::HighestNote; ++note) {
        PianoKey* pianoKey = m_keys.key(note);
        connect(pianoKey, &PictureButton::clicked, this,
                [this](QObject* sender) { runReporting(m_report, [&] { onKeyClicked(sender); }); });
        connect(pianoKey, &PictureButton::mouseDown, this,
                [this](QObject* sender, Qt::MouseButton button, ShiftState shift, int x, int y) {
                    // The error box of a failed send takes the mouse while the
                    // button is down; a release it swallowed must not leave
                    // the key drawn pressed.
                    if (!runReporting(m_report, [&] { onKeyMouseDown(sender, button, shift, x, y); })
                        && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
                        showKeyAtRest(qobject_cast<PianoKey*>(sender));
                });
        connect(pianoKey, &PictureButton::mouseMove, this, [this](QObject* sender, ShiftState shift, int x, int y) {
            runReporting(m_report, [&] { onKeyMouseMove(sender, shift, x, y); });
        });
        connect(pianoKey, &PictureButton::mouseUp, this,
                [this](QObject* sender, Qt::MouseButton button, ShiftState shift, int x, int y) {
                    runReporting(m_report, [&] { onKeyMouseUp(sender, button, shift, x, y); });
                });
    }
    m_state.keyNamesShown = false;
}

void PianoKeyboard::onKeyMouseDown(QObject* sender, Qt::MouseButton button, ShiftState, int, int)
{
    auto* pianoKey = qobject_cast<PianoKey*>(sender);
    if (button != Qt::LeftButton || !pianoKey)
        return;
    if (m_beforePress)
        m_beforePress();
    drawPressed(pianoKey);
    if (!m_output.isOpen())
        return;
    const auto note = static_cast<std::uint8_t>(pianoKey->tag());
    send(0xC0, 0x00, 0x00);
    send(0xB0, 0x7B, 0x00);
    send(0x90, note, 0x7F);
}

void PianoKeyboard::onKeyMouseUp(QObject* sender, Qt::MouseButton button, ShiftState, int, int)
{
    auto* pianoKey = qobject_cast<PianoKey*>(sender);
    if (button != Qt::LeftButton || !pianoKey)
        return;
    drawAtRest(pianoKey);
    if (!m_output.isOpen())
        return;
    send(0xB0, 0x7B, 0x00);
}

void PianoKeyboard::onKeyMouseMove(QObject*, ShiftState, int, int)
{
    // Dragging over other keys neither presses nor sounds them.
}

void PianoKeyboard::onKeyClicked(QObject* sender)
{
    auto* pianoKey = qobject_cast<PianoKey*>(sender);
    if (m_judge && pianoKey)
        m_judge(pianoKey->tag(), drill::AnswerInput::Mouse);
}

void PianoKeyboard::showKeyAtRest(PianoKey* pianoKey)
{
    if (!pianoKey)
        return;
    pianoKey->cancelPress();
    const PictureButton* source = m_keys.templateFor(pianoKey->tag());
    pianoKey->setImageNormal(source->imageNormal());
}

void PianoKeyboard::pressKey(int note)
{
    onKeyMouseDown(key(note), Qt::LeftButton, ShiftFlag::Left, -1, -1);
}

void PianoKeyboard::releaseKey(int note)
{
    onKeyMouseUp(key(note), Qt::LeftButton, ShiftFlag::Left, -1, -1);
}

void PianoKeyboard::showPressed(int note)
{
    PianoKey* pianoKey = key(note);
    if (!pianoKey)
        return;
    if (m_beforePress)
        m_beforePress();
    drawPressed(pianoKey);
}

void PianoKeyboard::showReleased(int note)
{
    if (PianoKey* pianoKey = key(note))
        drawAtRest(pianoKey);
}

void PianoKeyboard::midiKeyPressed(int note)
{
    if (m_judge && key(note))
        m_judge(note, drill::AnswerInput::Midi);
}

void PianoKeyboard::drawPressed(PianoKey* pianoKey)
{
    const PictureButton* source = m_keys.templateFor(pianoKey->tag());
    // Painted with the next frame, not at once: a flood of MIDI presses must
    // not paint once per message.
    pianoKey->setImageNormal(source->imageDown());
}

void PianoKeyboard::drawAtRest(PianoKey* pianoKey)
{
    const PictureButton* source = m_keys.templateFor(pianoKey->tag());
    pianoKey->setImageNormal(source->imageNormal());
}

void PianoKeyboard::toggleKeyNames()
{
    m_state.keyNamesShown = !m_state.keyNamesShown;
    if (!m_slide->isActive()) {
        prepareWindowForSlide();
        // The menu that was just closed is being repainted over: the first
        // step leaves the window to it.
        m_slideClock.start();
        m_lastPaint = 0;
        m_paintCost = m_slide->interval();
        m_paintedLastTick = false;
    }
    enableTimer(m_slide);
}

void PianoKeyboard::prepareWindowForSlide()
{
    QWidget* window = m_area ? m_area->window() : nullptr;
    if (!window || !window->isVisible())
        return;
    // The strip's drawing for a dense screen is decoded on its first paint;
    // here, not on a step.
    sharpPicture(m_state.keyNamePicture, window->devicePixelRatioF());
    // A backing store that grows reallocates its shared memory with the X
    // server, and the slide grows it on every step down: made once for the
    // tall window, it is kept for every height of the slide. The window
    // repaints whole for it, now rather than on the first step.
    QBackingStore* store = window->backingStore();
    if (m_storeReserved || !store || store->size().height() >= m_state.tallHeight)
        return;
    m_storeReserved = true;
    store->resize(QSize(window->width(), m_state.tallHeight));
    window->repaint();
}

void PianoKeyboard::onKeyNameSlideTick()
{
    QWidget* window = m_area ? m_area->window() : nullptr;
    const int height = window ? window->height() : 0;
    const SlideStep step = keyNameSlideStep(m_state.keyNamesShown, height, m_state.tallHeight, m_state.shortHeight);
    if (step.stop)
        m_slide->stop();
    // Qt repaints a resized window whole, which at twice the pixels or on a
    // busy machine takes longer than a step, and the steps would wait for it.
    // The X server gets every height on its tick; the window is painted once
    // half a step's time has passed since the last paint ended (every second
    // step, 62 times a second, when painting is quick), and on the last step.
    const double now = double(m_slideClock.nsecsElapsed()) / 1e6;
    if (m_paintedLastTick)
        m_paintCost = now - m_lastPaint;
    const int target = m_state.keyNamesShown ? m_state.tallHeight : m_state.shortHeight;
    const bool paint = step.stop || step.height == target || !m_slideClock.isValid()
        || now - m_lastPaint >= m_paintCost + m_slide->interval() / 2.0;
    m_paintedLastTick = paint;
    if (paint)
        m_lastPaint = now;
    if (window && !paint)
        window->setUpdatesEnabled(false);
    emit heightRequested(step.height);
    if (window && paint && !window->updatesEnabled())
        window->setUpdatesEnabled(true);
}

void PianoKeyboard::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_output.sendShort(status, data1, data2);
}

} // namespace notara::keyboard
