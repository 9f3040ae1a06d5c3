#pragma once

#include <array>
#include <bitset>
#include <cstdint>

namespace notara::midi {

class MidiInputPort;
class MidiOutputPort;
struct MidiEvent;

// How MIDI keyboard messages reach the on-screen keys and the drill.
class MidiKeyTarget {
public:
    virtual ~MidiKeyTarget() = default;
    // Draw the key pressed or at rest and send nothing: the pass-through
    // sends the keyboard's own message.
    virtual void showPressed(int note) = 0;
    virtual void showReleased(int note) = 0;
    // Every press, after it is shown; whether it answers is the drill's call.
    virtual void midiKeyPressed(int note) = 0;
};

// Two contracts, side by side. A keyboard that sends velocity 127 and All
// Notes Off (controller 123, value 0) presses into a slot and releases the key
// held in the slot of its channel. An ordinary keyboard's Note On of any
// velocity presses its key, and its Note Off (or Note On with velocity 0)
// releases that key. Every message is passed on to the output afterwards.
class MidiKeyboardInput {
public:
    MidiKeyboardInput(MidiOutputPort& output, MidiKeyTarget& target);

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

    // The velocity-127 contract's held notes (0: none): a press fills the
    // slot that the last All Notes Off chose by its channel.
    const std::array<int, 16>& heldNotes() const { return m_heldNotes; }
    int heldSlot() const { return m_heldSlot; }
    // The drill's reset forgets the held notes and goes back to slot 0.
    void clearHeldNotes();

private:
    void press(int note);
    void release(int note);

    MidiOutputPort& m_output;
    MidiKeyTarget& m_target;
    // Keys a MIDI press drew pressed and no release has drawn at rest yet, so
    // a Note Off never lifts a key that the mouse or the drill holds. The
    // drill's reset leaves it alone: the keyboard's own Note Off still comes.
    std::bitset<128> m_drawnPressed;
    std::array<int, 16> m_heldNotes{};
    int m_heldSlot = 0;
};

} // namespace notara::midi
