#pragma once

#include "midi/MidiInputPort.h"
#include "midi/MidiOutputPort.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace notara::midi {

// The events waiting on a MIDI input, between exactly one producer thread (the
// driver's) and one consumer thread (the window's). Neither side ever waits for
// the other: the driver must not stall behind a busy window, so a full queue
// drops the newcomer instead.
class MidiEventQueue {
public:
    MidiEventQueue(int capacity, int sysexBufferCount, int sysexBufferSize);
    ~MidiEventQueue();
    MidiEventQueue(const MidiEventQueue&) = delete;
    MidiEventQueue& operator=(const MidiEventQueue&) = delete;

    // Producer side. Timing clock and active sensing are dropped; a
    // system-exclusive message becomes one event per sysex buffer it fills.
    // Returns true when at least one event was queued.
    bool append(std::span<const std::uint8_t> message, std::uint32_t timeMs);

    // Consumer side.
    int size() const;
    bool empty() const { return size() == 0; }
    std::unique_ptr<MidiEvent> take();
    void clear();

    int capacity() const { return m_capacity; }

private:
    struct Slot {
        std::uint8_t status = 0;
        std::uint8_t data1 = 0;
        std::uint8_t data2 = 0;
        std::uint32_t time = 0;
        int sysexBuffer = -1;
        int sysexLength = 0;
    };

    bool pushSlot(const Slot& slot);
    bool appendSysex(std::span<const std::uint8_t> message, std::uint32_t timeMs);
    int takeFreeBuffer();
    void releaseBuffer(int index);

    const int m_capacity;
    const int m_sysexBufferSize;

    // Counters only grow; their difference is the fill level, so a full ring
    // needs no extra flag. Written by one side each.
    std::vector<Slot> m_slots;
    alignas(64) std::atomic<std::uint64_t> m_head{0}; // consumer
    alignas(64) std::atomic<std::uint64_t> m_tail{0}; // producer

    // Free sysex buffers travel back from consumer to producer through a
    // second ring, so the driver thread never allocates.
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<int> m_free;
    alignas(64) std::atomic<std::uint64_t> m_freeHead{0}; // producer
    alignas(64) std::atomic<std::uint64_t> m_freeTail{0}; // consumer
};

} // namespace notara::midi
