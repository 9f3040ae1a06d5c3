// Any MIDI device may send any bytes. Each input is a little program: an
// opcode byte, then its operands.
//   op % 8 == 0: the drill's reset clears the held notes
//   op % 8 == 1: toggle "the output's sends throw"
//   op % 8 == 2: close or reopen the output
//   op % 8 == 3: a sysex chunk: length byte, then that many bytes
//   otherwise:   a short event: status, data1, data2 (any values, top bit too)

#include "core/Pitch.h"
#include "midi/MidiKeyboardInput.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"
#include "support/FakeMidiBackend.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using notara::isKeyboardNote;
using namespace notara::midi;

// Aborting makes the fuzzer report the current input as a crash and keep it.
[[noreturn]] void fail(const char* what, int value)
{
    (void)std::fprintf(stderr, "fuzz_midi_input: %s (%d)\n", what, value);
    std::abort();
}

// Stands in for the keyboard on screen and checks the order of the calls as well as their notes: a
// press must follow the showing of the same key, with no other show or release between.
class CheckingTarget final : public MidiKeyTarget {
public:
    void showPressed(int note) override
    {
        if (!isKeyboardNote(note))
            fail("showPressed outside 36..96", note);
        m_justShown = note;
    }
    void showReleased(int note) override
    {
        if (!isKeyboardNote(note))
            fail("showReleased outside 36..96", note);
        m_justShown = 0;
    }
    void midiKeyPressed(int note) override
    {
        if (!isKeyboardNote(note))
            fail("midiKeyPressed outside 36..96", note);
        if (note != m_justShown)
            fail("midiKeyPressed without its key shown pressed first", note);
        // One showing allows one press: after showPressed(60), a first midiKeyPressed(60) passes
        // and a second fails.
        m_justShown = 0;
    }

private:
    // The note last shown pressed and not yet followed by its press, or 0 for none, which cannot
    // be mistaken for a key since keys start at 36.
    int m_justShown = 0;
};

void checkHeldNotes(const MidiKeyboardInput& input)
{
    if (input.heldSlot() < 0 || input.heldSlot() > 15)
        fail("held slot outside 0..15", input.heldSlot());
    for (const int note : input.heldNotes()) {
        // A 0 marks an empty place among the sixteen, so it is let through.
        if (note != 0 && !isKeyboardNote(note))
            fail("held note neither 0 nor 36..96", note);
    }
}

} // namespace

// Runs one input against a fresh output and keyboard input. Whether the output is open and whether
// its sends throw carry over from step to step, so events meet each combination of the two that
// the bytes set up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    notara::testing::FakeMidiBackend backend;
    backend.outputs = {QStringLiteral("Synth")};
    MidiOutputPort output(backend);
    output.setDeviceId(0);
    output.open();
    CheckingTarget target;
    MidiKeyboardInput input(output, target);

    std::size_t at = 0;
    // Past the end it yields 0, so an event cut short is filled up with zeros instead of reading
    // beyond the data.
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const std::uint8_t op = next();
        // Stays false for sysex, whose framing bytes F0 and F7 have their top bit set and would
        // fail the data byte check below.
        bool shortEvent = false;
        switch (op % 8) {
        case 0:
            input.clearHeldNotes();
            if (input.heldSlot() != 0 || input.heldNotes() != std::array<int, 16>{})
                fail("held notes left after the reset", input.heldSlot());
            // Leaves the switch and the rest of this round, so the checks at the bottom run only
            // after events.
            continue;
        case 1:
            backend.sendThrows = !backend.sendThrows;
            continue;
        case 2:
            if (output.isOpen())
                output.close();
            else
                output.open();
            continue;
        case 3: {
            MidiEvent event;
            event.status = 0xF0;
            const std::size_t length = std::min<std::size_t>(next(), size - at);
            event.sysex = QByteArray(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(length));
            at += length;
            input.handleEvent(event);
            break;
        }
        default: {
            MidiEvent event;
            event.status = next();
            event.data1 = next();
            event.data2 = next();
            input.handleEvent(event);
            shortEvent = true;
            break;
        }
        }
        checkHeldNotes(input);
        // backend.sent holds what was recorded since the last clearing, and the output's state has
        // not changed since this event began, so anything found here went out in that state.
        if ((!output.isOpen() || backend.sendThrows) && !backend.sent.empty())
            fail("a message went out through a closed or failing output", static_cast<int>(backend.sent.size()));
        // Short messages must leave with clean data bytes.
        for (const auto& message : backend.sent) {
            // Starts at 1 because the first byte is the status, whose top bit is rightly set.
            for (std::size_t i = 1; shortEvent && i < message.size(); ++i) {
                if (message[i] & 0x80)
                    fail("a data byte with its top bit set was sent", message[i]);
            }
        }
        // Without this, a message sent properly in one round would be blamed on the output once a
        // later step closes it or makes it throw.
        backend.sent.clear();
    }
    return 0;
}
