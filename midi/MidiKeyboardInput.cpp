/*
 * Turns queued MIDI input into key presses and releases on a MidiKeyTarget, then forwards the
 * event to the output port. readBatch drains the input port and hands its events one at a time to
 * handleEvent, which sorts them with the static predicates. A press is recorded in m_drawnPressed,
 * and a release touches only keys recorded there.
 */
#include "midi/MidiKeyboardInput.h"

#include "core/Pitch.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <algorithm>

namespace notara::midi {

MidiKeyboardInput::MidiKeyboardInput(MidiOutputPort& output, MidiKeyTarget& target)
    : m_output(output)
    , m_target(target)
{
}

// Only a Note On presses: a sustain pedal (B0 40 7F), a Note Off with release
// velocity 127 or a pitch bend must not be taken for the learner's answer.
bool MidiKeyboardInput::isPress(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0x90 && isKeyboardNote(data1) && data2 == 127;
}

bool MidiKeyboardInput::isRelease(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0xB0 && data1 == 123 && data2 == 0;
}

bool MidiKeyboardInput::isNoteOn(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0x90 && isKeyboardNote(data1) && data2 > 0;
}

bool MidiKeyboardInput::isNoteOff(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const int kind = status & 0xF0;
    return (kind == 0x80 || (kind == 0x90 && data2 == 0)) && isKeyboardNote(data1);
}

void MidiKeyboardInput::clearHeldNotes()
{
    m_heldNotes.fill(0);
    m_heldSlot = 0;
}

void MidiKeyboardInput::press(int note)
{
    // The key is drawn and recorded before the target hears of the press, so both already hold if
    // the target reacts at once.
    m_target.showPressed(note);
    m_drawnPressed.set(static_cast<std::size_t>(note));
    m_target.midiKeyPressed(note);
}

void MidiKeyboardInput::release(int note)
{
    m_target.showReleased(note);
    m_drawnPressed.reset(static_cast<std::size_t>(note));
}

bool MidiKeyboardInput::readBatch(MidiInputPort& input)
{
    // The count is fixed before the loop, so events arriving meanwhile wait for the next call.
    // With 300 queued, 256 are handled and the 44 left make the result true.
    int batch = std::min(input.messageCount(), MaxBatch);
    while (batch-- > 0) {
        const std::unique_ptr<MidiEvent> event = input.takeEvent();
        // takeEvent gives null once the port is closed; the batch then ends early and asks for no
        // further call.
        if (!event)
            return false;
        handleEvent(*event);
    }
    return input.messageCount() > 0;
}

void MidiKeyboardInput::handleEvent(const MidiEvent& event)
{
    const std::uint8_t status = event.status;
    try {
        if (isNoteOn(status, event.data1, event.data2)) {
            if (isPress(status, event.data1, event.data2))
                m_heldNotes[m_heldSlot] = event.data1;
            press(event.data1);
        }
        if (isRelease(status, event.data1, event.data2)) {
            // The channel picks the slot to release and also the slot for later presses: after B3
            // 7B 00, a press 90 3C 7F stores 60 in slot 3, whatever its own channel.
            m_heldSlot = status & 0x0F;
            const int held = m_heldNotes[m_heldSlot];
            if (held > 0) {
                // Its Note Off may have lifted the key already.
                if (m_drawnPressed.test(static_cast<std::size_t>(held)))
                    release(held);
                m_heldNotes[m_heldSlot] = 0;
            }
        } else if (isNoteOff(status, event.data1, event.data2) && m_drawnPressed.test(event.data1)) {
            release(event.data1);
        }
        m_output.sendEvent(event);
    } catch (const MidiOutputError&) {
        // The output may be closed or gone; the keyboard still plays the keys.
    }
}

} // namespace notara::midi
