/*
 * Turns presses from the mouse, the run and a MIDI keyboard into drawn keys, sound and judged
 * answers. They all change one shared model; play and release also send to the output when it is
 * open, while the MIDI keyboard's path sends nothing. Signals from the view pass through
 * runReporting, so a failed send is reported there. loadSkin must come before createStrip and
 * createKeys, which read the loaded pictures.
 */
#include "keyboard/PianoKeyboard.h"

#include "core/Pitch.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/KeyboardView.h"
#include "widgets/PictureButton.h"
#include "midi/MidiOutputPort.h"

#include <QGuiApplication>
#include <QWidget>

namespace notara::keyboard {

PianoKeyboard::PianoKeyboard(midi::MidiOutputPort& output, ErrorReporter report, QObject* parent)
    : QObject(parent)
    , m_output(output)
    , m_report(std::move(report))
{
}

void PianoKeyboard::loadSkin(int sizeClass)
{
    m_skin = KeySkin::forSizeClass(sizeClass);
}

void PianoKeyboard::createStrip(QWidget* area)
{
    m_strip = new widgets::PictureButton(area);
    m_strip->setObjectName(QStringLiteral("keyNameStrip"));
    m_strip->setImageNormal(m_skin.names);
    m_strip->setImageDown(m_skin.names);
    m_strip->setImageOver(m_skin.names);
    m_strip->setGeometry(0, KeyTopPosition + m_skin.sizes().whiteHeight, m_skin.names.width(), m_skin.names.height());
    m_strip->setButtonStyle(widgets::ButtonStyle::Flat);
    m_strip->show();
}

void PianoKeyboard::createKeys(QWidget* area)
{
    m_view = new KeyboardView(m_model, m_skin, area);
    m_view->move(0, KeyTopPosition);
    m_view->show();
    connect(m_view, &KeyboardView::keyPressed, this, &PianoKeyboard::onMousePress);
    // Sounding and judging hang on separate signals: keyPressed plays the note and a click goes to
    // the judge, so the keys still play while no judge is set.
    connect(m_view, &KeyboardView::keyClicked, this, [this](int note) {
        runReporting(m_report, [&] {
            if (m_judge)
                m_judge(note, AnswerInput::Mouse);
        });
    });
    connect(m_view, &KeyboardView::keyReleased, this,
            [this](int note) { runReporting(m_report, [&] { release(note); }); });
}

void PianoKeyboard::onMousePress(int note)
{
    // The error box of a failed send takes the mouse while the button is
    // down; a release it swallowed must not leave the key drawn pressed.
    if (!runReporting(m_report, [&] { play(note, KeySource::Mouse); })
        && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        // The model is released directly instead of through release(), so this path sends nothing
        // more to the output.
        m_view->cancelPress();
        m_model.release(note);
    }
}

void PianoKeyboard::play(int note, KeySource source)
{
    if (!isKeyboardNote(note))
        return;
    if (m_beforePress)
        m_beforePress();
    // The model changes before the output is checked, so the key is drawn even with no output
    // open.
    m_model.press(note, source);
    if (!m_output.isOpen())
        return;
    // Program 0 on the first channel, then controller 123 (all notes off), then note-on at full
    // velocity. Silencing after the note-on would cut the new note. Note 60 goes out as C0 00 00,
    // B0 7B 00, 90 3C 7F.
    send(0xC0, 0x00, 0x00);
    send(0xB0, 0x7B, 0x00);
    send(0x90, static_cast<std::uint8_t>(note), 0x7F);
}

void PianoKeyboard::release(int note)
{
    if (!isKeyboardNote(note))
        return;
    m_model.release(note);
    if (!m_output.isOpen())
        return;
    send(0xB0, 0x7B, 0x00);
}

void PianoKeyboard::showAtRest(int note)
{
    // A mouse grab is cancelled only when it holds this same note; a grab on another key stays.
    if (m_view && m_view->grabbedKey() == note)
        m_view->cancelPress();
    m_model.release(note);
}

void PianoKeyboard::showPressed(int note)
{
    if (!isKeyboardNote(note))
        return;
    if (m_beforePress)
        m_beforePress();
    m_model.press(note, KeySource::MidiKeyboard);
}

void PianoKeyboard::showReleased(int note)
{
    m_model.release(note);
}

void PianoKeyboard::midiKeyPressed(int note)
{
    if (m_judge && isKeyboardNote(note))
        m_judge(note, AnswerInput::Midi);
}

void PianoKeyboard::send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    m_output.sendShort(status, data1, data2);
}

} // namespace notara::keyboard
