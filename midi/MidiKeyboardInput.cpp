#include "midi/MidiKeyboardInput.h"

#include "drill/DrillState.h"
#include "drill/Pitch.h"
#include "midi/MidiPorts.h"

#include <algorithm>

namespace notara::midi {

namespace {

// Marks a key handler call as a replay of the MIDI keyboard, so the handler
// draws the key and sends nothing: the pass-through sends the keyboard's own
// message.
class FromMidiInputScope {
public:
    explicit FromMidiInputScope(drill::DrillState& state) : m_state(state) { m_state.FromMidiInput = true; }
    ~FromMidiInputScope() { m_state.FromMidiInput = false; }
    FromMidiInputScope(const FromMidiInputScope&) = delete;
    FromMidiInputScope& operator=(const FromMidiInputScope&) = delete;

private:
    drill::DrillState& m_state;
};

} // namespace

MidiKeyboardInput::MidiKeyboardInput(drill::DrillState& state, TMidiOutput& output, MidiKeyTarget& target)
    : m_state(state)
    , m_output(output)
    , m_target(target)
{
}

// Only a Note On presses: a sustain pedal (B0 40 7F), a Note Off with release
// velocity 127 or a pitch bend must not be taken for the learner's answer.
bool MidiKeyboardInput::isPress(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0x90 && drill::IsKeyboardNote(data1) && data2 == 127;
}

bool MidiKeyboardInput::isRelease(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0xB0 && data1 == 123 && data2 == 0;
}

bool MidiKeyboardInput::isNoteOn(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    return (status & 0xF0) == 0x90 && drill::IsKeyboardNote(data1) && data2 > 0;
}

bool MidiKeyboardInput::isNoteOff(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const int kind = status & 0xF0;
    return (kind == 0x80 || (kind == 0x90 && data2 == 0)) && drill::IsKeyboardNote(data1);
}

void MidiKeyboardInput::press(int note)
{
    {
        FromMidiInputScope replay(m_state);
        m_target.pressKey(note);
    }
    m_drawnPressed.set(static_cast<std::size_t>(note));
    if (m_state.Practising)
        m_target.judgeKey(note);
}

void MidiKeyboardInput::release(int note)
{
    {
        FromMidiInputScope replay(m_state);
        m_target.releaseKey(note);
    }
    m_drawnPressed.reset(static_cast<std::size_t>(note));
}

bool MidiKeyboardInput::MidiInput1MidiInput(TMidiInput& input)
{
    int batch = std::min(input.MessageCount(), MaxBatch);
    while (batch-- > 0) {
        const std::unique_ptr<TMyMidiEvent> event = input.GetMidiEvent();
        if (!event)
            return false;
        handleEvent(*event);
    }
    return input.MessageCount() > 0;
}

void MidiKeyboardInput::handleEvent(const TMyMidiEvent& event)
{
    const std::uint8_t status = event.MidiMessage;
    try {
        if (isNoteOn(status, event.Data1, event.Data2)) {
            if (isPress(status, event.Data1, event.Data2))
                m_state.HeldNotes[m_state.HeldSlot] = event.Data1;
            press(event.Data1);
        }
        if (isRelease(status, event.Data1, event.Data2)) {
            m_state.HeldSlot = status & 0x0F;
            const int held = m_state.HeldNotes[m_state.HeldSlot];
            if (held > 0) {
                // Its Note Off may have lifted the key already.
                if (m_drawnPressed.test(static_cast<std::size_t>(held)))
                    release(held);
                m_state.HeldNotes[m_state.HeldSlot] = 0;
            }
        } else if (isNoteOff(status, event.Data1, event.Data2) && m_drawnPressed.test(event.Data1)) {
            release(event.Data1);
        }
        m_output.PutMidiEvent(event);
    } catch (const EMidiOutputError&) {
        // The output may be closed or gone; the keyboard still plays the keys.
    }
}

} // namespace notara::midi
