#pragma once

#include <bitset>
#include <cstdint>

namespace notara::drill {
struct DrillState;
}

namespace notara::midi {

class MidiInputPort;
class MidiOutputPort;
struct MidiEvent;

// How MIDI keyboard messages reach the on-screen keys and the drill.
class MidiKeyTarget {
public:
    virtual ~MidiKeyTarget() = default;
    virtual void pressKey(int note) = 0;
    virtual void releaseKey(int note) = 0;
    // The answer judge, called only during a practice run.
    virtual void judgeKey(int note) = 0;
};

// Two contracts, side by side. A keyboard that sends velocity 127 and All
// Notes Off (controller 123, value 0) presses into a slot and releases the key
// held in the slot of its channel. An ordinary keyboard's Note On of any
// velocity presses its key, and its Note Off (or Note On with velocity 0)
// releases that key. Every message is passed on to the output afterwards.
class MidiKeyboardInput {
public:
    MidiKeyboardInput(drill::DrillState& state, MidiOutputPort& output, MidiKeyTarget& target);

    // Takes the events queued at the call, at most MaxBatch of them, so a
    // keyboard that floods the port cannot hold the window thread; returns
    // whether more wait, for the caller to come back after other events.
    bool readBatch(MidiInputPort& input);
    static constexpr int MaxBatch = 256;
    // One event: the press and release rules, then the pass-through.
    void handleEvent(const MidiEvent& event);

    static bool isPress(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    static bool isRelease(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    static bool isNoteOn(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    static bool isNoteOff(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

private:
    void press(int note);
    void release(int note);

    drill::DrillState& m_state;
    MidiOutputPort& m_output;
    MidiKeyTarget& m_target;
    // Keys a MIDI press drew pressed and no release has drawn at rest yet, so
    // a Note Off never lifts a key that the mouse or the drill holds. The
    // drill's reset leaves it alone: the keyboard's own Note Off still comes.
    std::bitset<128> m_drawnPressed;
};

} // namespace notara::midi
