#include "keyboard/PianoKeyboard.h"

#include "core/Timers.h"

#include "drill/DrillState.h"
#include "drill/Pitch.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/PianoKey.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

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
    , m_slide(makePreciseTimer(this, "tmrShowKeyNick", 8))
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
    const PictureButton* source = m_keys.templateFor(pianoKey->tag());
    // Painted with the next frame, not at once: a flood of MIDI presses must
    // not paint once per message.
    pianoKey->setImageNormal(source->imageDown());
    // The MIDI keyboard sounds itself through the pass-through.
    if (m_state.fromMidiInput || !m_state.midiOutputOpen)
        return;
    const int offset = pianoKey->tag() - drill::LowestNote;
    const auto note = static_cast<std::uint8_t>((offset / 12 + m_state.octaveBase) * 12 + offset % 12);
    send(0xC0, 0x00, 0x00);
    send(0xB0, 0x7B, 0x00);
    send(0x90, note, 0x7F);
}

void PianoKeyboard::onKeyMouseUp(QObject* sender, Qt::MouseButton button, ShiftState, int, int)
{
    auto* pianoKey = qobject_cast<PianoKey*>(sender);
    if (button != Qt::LeftButton || !pianoKey)
        return;
    const PictureButton* source = m_keys.templateFor(pianoKey->tag());
    pianoKey->setImageNormal(source->imageNormal());
    if (m_state.fromMidiInput || !m_state.midiOutputOpen)
        return;
    send(0xB0, 0x7B, 0x00);
}

void PianoKeyboard::onKeyMouseMove(QObject*, ShiftState, int, int)
{
    // Dragging over other keys neither presses nor sounds them.
}

void PianoKeyboard::onKeyClicked(QObject* sender)
{
    if (auto* pianoKey = qobject_cast<PianoKey*>(sender))
        judgeKey(pianoKey->tag());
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

void PianoKeyboard::judgeKey(int note)
{
    if (m_judge && key(note))
        m_judge(note);
}

void PianoKeyboard::toggleKeyNames()
{
    m_state.keyNamesShown = !m_state.keyNamesShown;
    enableTimer(m_slide);
}

void PianoKeyboard::onKeyNameSlideTick()
{
    const int height = m_area ? m_area->window()->height() : 0;
    const SlideStep step = keyNameSlideStep(m_state.keyNamesShown, height, m_state.tallHeight, m_state.shortHeight);
    if (step.stop)
        m_slide->stop();
    emit heightRequested(step.height);
}

void PianoKeyboard::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_output.sendShort(status, data1, data2);
}

} // namespace notara::keyboard
