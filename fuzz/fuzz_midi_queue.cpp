// The driver side of the MIDI input queue takes whatever a device sends. The
// queue is checked against a plain model of what it must keep and drop.
// Input: a configuration byte, then operations:
//   op % 8 == 0: take up to (next byte % 64) events, or all for 0xFF
//   op % 8 == 1: clear
//   op % 8 == 2: a long sysex: F0, length (2 bytes) filled from a pattern byte, F7
//   otherwise:   a raw message: length (2 bytes, wrapped to what is left), bytes

#include "midi/MidiEventQueue.h"
#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <span>
#include <vector>

namespace {

using notara::midi::MidiEventQueue;
using notara::midi::MidiInputPort;
using notara::midi::MidiEvent;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const char* what, long long value = 0)
{
    (void)std::fprintf(stderr, "fuzz_midi_queue: %s (%lld)\n", what, value);
    std::abort();
}

// What one event must look like when it comes out of the queue. A short message leaves bytes
// empty, while a sysex piece keeps its content there and has both data values 0.
struct Expected {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t time = 0;
    bool sysex = false;
    Bytes bytes;
};

// Restates the queue's rules with a deque and a count of free buffers. Each queued sysex piece
// holds one buffer until it is taken, so free buffers plus queued pieces always equal the number
// given at the start.
class Model {
public:
    Model(int capacity, int buffers, int bufferSize)
        : m_capacity(capacity), m_freeBuffers(buffers), m_bufferSize(bufferSize)
    {
    }

    bool append(std::span<const std::uint8_t> message, std::uint32_t time)
    {
        // The test for empty must come first, as the others read the first byte. A message
        // starting below 0x80 has no status byte and is refused too.
        if (message.empty() || message[0] == 0xF8 || message[0] == 0xFE || message[0] < 0x80)
            return false;
        if (message[0] == 0xF0) {
            bool queued = false;
            // A long message is cut into pieces: 40 bytes with buffers of 16 give 16, 16 and 8. If
            // just two buffers are free, the last 8 bytes are dropped.
            for (std::size_t offset = 0; offset < message.size();) {
                if (full() || m_freeBuffers == 0)
                    break;
                const std::size_t length = std::min(message.size() - offset, static_cast<std::size_t>(m_bufferSize));
                const std::span<const std::uint8_t> bytes = message.subspan(offset, length);
                Expected piece{0xF0, 0, 0, time, true, Bytes(bytes.begin(), bytes.end())};
                events.push_back(std::move(piece));
                --m_freeBuffers;
                queued = true;
                offset += length;
            }
            // True as soon as one piece was kept, even if the rest of the message was lost.
            return queued;
        }
        if (full())
            return false;
        // Missing data bytes count as 0 and bytes after the third are ignored, so 90 3C becomes 90
        // 3C 00. Short messages use no sysex buffer.
        events.push_back({message[0], message.size() > 1 ? message[1] : std::uint8_t(0),
                          message.size() > 2 ? message[2] : std::uint8_t(0), time, false, {}});
        return true;
    }

    // Must not be called while events is empty. Taking a sysex piece is what frees its buffer for
    // a later one.
    Expected take()
    {
        Expected front = std::move(events.front());
        events.pop_front();
        if (front.sysex)
            ++m_freeBuffers;
        return front;
    }

    std::deque<Expected> events;

private:
    bool full() const { return static_cast<int>(events.size()) >= m_capacity; }

    int m_capacity;
    int m_freeBuffers;
    int m_bufferSize;
};

void checkTaken(const MidiEvent& event, const Expected& want, int bufferSize)
{
    // Tested apart from the comparison, so a mistake shared by queue and model would still be
    // noticed.
    if (event.status == 0xF8 || event.status == 0xFE)
        fail("timing clock or active sensing came out", event.status);
    if (event.sysex.size() > bufferSize)
        fail("sysex piece larger than a buffer", event.sysex.size());
    if (event.status != want.status || event.data1 != want.data1 || event.data2 != want.data2)
        fail("event differs from the model", event.status);
    if (event.time != want.time)
        fail("time differs from the model", event.time);
    // Copying into unsigned bytes lets values from 0x80 up compare equal even where char is
    // signed.
    const Bytes got(event.sysex.begin(), event.sysex.end());
    if (got != want.bytes)
        fail("sysex bytes differ from the model", static_cast<long long>(event.sysex.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    // The low byte is read in a statement of its own because the operands of | have no fixed
    // order. The bytes 10 27 give 0x2710, or 10000.
    const auto next16 = [&]() -> std::size_t { const std::size_t lo = next(); return lo | std::size_t(next()) << 8; };

    // Mostly the input port's own sizes; sometimes tiny ones, so the edges of
    // a full ring and of running out of sysex buffers come quickly.
    int capacity = MidiInputPort::Capacity;
    int buffers = MidiInputPort::SysexBufferCount;
    int bufferSize = MidiInputPort::SysexBufferSize;
    const std::uint8_t config = next();
    // An odd byte picks the tiny sizes: 1 to 8 events, 0 to 3 buffers of 1 to 16 bytes. For
    // example, 0x35 gives capacity 3 and 3 buffers. A buffer size of 0 would keep the model's
    // splitting loop from advancing.
    if (config & 1) {
        capacity = 1 + (config >> 1) % 8;
        buffers = (config >> 4) % 4;
        bufferSize = 1 + next() % 16;
    }
    MidiEventQueue queue(capacity, buffers, bufferSize);
    Model model(capacity, buffers, bufferSize);
    std::uint32_t time = 0;

    // Takes from both sides and compares, returning false once both are empty. The real queue is
    // asked even when the model has nothing, so a surplus event is caught.
    const auto takeOne = [&] {
        const std::unique_ptr<MidiEvent> event = queue.take();
        if (model.events.empty()) {
            if (event)
                fail("an event came out of an empty queue", event->status);
            return false;
        }
        if (!event)
            fail("a queued event did not come out", static_cast<long long>(model.events.size()));
        checkTaken(*event, model.take(), bufferSize);
        return true;
    };
    const auto append = [&](std::span<const std::uint8_t> message) {
        // Each message gets its own time, shared by all its sysex pieces, so events that come out
        // in the wrong order differ in time even when their bytes match.
        ++time;
        if (queue.append(message, time) != model.append(message, time))
            fail("append result differs from the model", message.empty() ? -1 : message[0]);
    };

    while (at < size) {
        const std::uint8_t op = next();
        switch (op % 8) {
        case 0: {
            const std::uint8_t count = next();
            // 0xFF goes on until nothing is left; other values are taken modulo 64, so 65 asks for
            // one event and 64 for none.
            for (int i = 0; count == 0xFF || i < count % 64; ++i) {
                if (!takeOne())
                    break;
            }
            break;
        }
        case 1:
            queue.clear();
            // Emptying through take() returns the model's buffers. If the queue kept its own after
            // clear(), a later sysex would be accepted differently and show it.
            while (!model.events.empty())
                model.take();
            break;
        case 2: {
            const std::size_t length = next16() % 20000;
            const std::uint8_t pattern = next();
            Bytes message(length + 2);
            message.front() = 0xF0;
            // The mask keeps the filling below 0x80: pattern 0x7E gives 7F, 00, 01 and so on. A
            // length of 0 leaves just F0 F7.
            for (std::size_t i = 1; i <= length; ++i)
                message[i] = static_cast<std::uint8_t>((pattern + i) & 0x7F);
            message.back() = 0xF7;
            append(message);
            break;
        }
        default: {
            const std::size_t wanted = next16();
            // The added 1 allows everything that is left to be used and avoids dividing by zero
            // when the length bytes were the last: with 3 bytes left, a wanted 10 becomes 10 % 4 =
            // 2.
            const std::size_t length = wanted % (size - at + 1);
            append(std::span(data + at, length));
            at += length;
            break;
        }
        }
        if (queue.size() > capacity || queue.size() < 0)
            fail("queue holds more than its capacity", queue.size());
        // Comparing sizes after each operation finds a difference at the step that caused it,
        // before any event is taken.
        if (queue.size() != static_cast<int>(model.events.size()))
            fail("queue size differs from the model", queue.size());
        if (queue.empty() != model.events.empty())
            fail("empty() disagrees with size()", queue.size());
    }
    // Drains what the operations left behind, so events still queued at the end of the input are
    // compared as well.
    while (takeOne()) {
    }
    return 0;
}
