/*
 * Passes MIDI messages from one adding thread to one taking thread without locks. append fills a
 * slot and advances m_tail; take reads it and advances m_head. Sysex bytes travel in preallocated
 * buffers whose indexes circulate through a second ring with the roles swapped: the taking thread
 * gives buffers back and the adding thread picks them up. The counters keep growing and are
 * reduced modulo the ring size only for indexing, so equal counters mean empty.
 */
#include "midi/MidiEventQueue.h"

#include <algorithm>

namespace notara::midi {

namespace {

constexpr std::uint8_t SysexStart = 0xF0;
constexpr std::uint8_t TimingClock = 0xF8;
constexpr std::uint8_t ActiveSensing = 0xFE;

} // namespace

// Capacity and buffer size are raised to at least 1, which keeps the modulo and the sysex split
// valid. With zero buffers every sysex message is dropped.
MidiEventQueue::MidiEventQueue(int capacity, int sysexBufferCount, int sysexBufferSize)
    : m_capacity(std::max(capacity, 1))
    , m_sysexBufferSize(std::max(sysexBufferSize, 1))
    , m_slots(static_cast<std::size_t>(m_capacity))
    , m_buffers(static_cast<std::size_t>(std::max(sysexBufferCount, 0)),
                std::vector<std::uint8_t>(static_cast<std::size_t>(m_sysexBufferSize)))
    , m_free(m_buffers.size())
{
    for (std::size_t i = 0; i < m_free.size(); ++i)
        m_free[i] = static_cast<int>(i);
    m_freeTail.store(m_free.size(), std::memory_order_relaxed);
}

MidiEventQueue::~MidiEventQueue() = default;

bool MidiEventQueue::append(std::span<const std::uint8_t> message, std::uint32_t timeMs)
{
    if (message.empty())
        return false;
    const std::uint8_t status = message[0];
    if (status == TimingClock || status == ActiveSensing)
        return false;
    if (status == SysexStart)
        return appendSysex(message, timeMs);
    // A data byte cannot start a message; whatever sent it is out of step.
    if (status < 0x80)
        return false;

    // Missing data bytes become 0: the two-byte message C0 05 is stored as C0, 5, 0.
    Slot slot;
    slot.status = status;
    slot.data1 = message.size() > 1 ? message[1] : 0;
    slot.data2 = message.size() > 2 ? message[2] : 0;
    slot.time = timeMs;
    return pushSlot(slot);
}

// Splits a long message over several buffers, each queued as its own F0 event with the same time.
// With 256-byte buffers, 600 bytes become pieces of 256, 256 and 88. True means at least the first
// piece was queued, not the whole message.
bool MidiEventQueue::appendSysex(std::span<const std::uint8_t> message, std::uint32_t timeMs)
{
    bool queued = false;
    std::size_t offset = 0;
    while (offset < message.size()) {
        // Stop at the first piece that finds no room: later pieces alone
        // would read as a different message.
        const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
        // Room is checked before a buffer is taken; a buffer taken with no slot to carry it would
        // never return to the free ring.
        if (tail - m_head.load(std::memory_order_acquire) >= static_cast<std::uint64_t>(m_capacity))
            break;
        const int buffer = takeFreeBuffer();
        if (buffer < 0)
            break;
        const std::size_t length = std::min<std::size_t>(message.size() - offset, static_cast<std::size_t>(m_sysexBufferSize));
        std::copy_n(message.begin() + static_cast<std::ptrdiff_t>(offset), length, m_buffers[static_cast<std::size_t>(buffer)].begin());
        Slot slot;
        slot.status = SysexStart;
        slot.time = timeMs;
        slot.sysexBuffer = buffer;
        slot.sysexLength = static_cast<int>(length);
        pushSlot(slot); // room was checked above and only this thread adds
        queued = true;
        offset += length;
    }
    return queued;
}

bool MidiEventQueue::pushSlot(const Slot& slot)
{
    const std::uint64_t tail = m_tail.load(std::memory_order_relaxed);
    if (tail - m_head.load(std::memory_order_acquire) >= static_cast<std::uint64_t>(m_capacity))
        return false;
    m_slots[tail % static_cast<std::uint64_t>(m_capacity)] = slot;
    // The release store publishes the slot written above; the acquire load of m_tail in take then
    // sees it complete.
    m_tail.store(tail + 1, std::memory_order_release);
    return true;
}

int MidiEventQueue::takeFreeBuffer()
{
    const std::uint64_t head = m_freeHead.load(std::memory_order_relaxed);
    if (head == m_freeTail.load(std::memory_order_acquire))
        return -1;
    const int index = m_free[head % m_free.size()];
    m_freeHead.store(head + 1, std::memory_order_release);
    return index;
}

void MidiEventQueue::releaseBuffer(int index)
{
    const std::uint64_t tail = m_freeTail.load(std::memory_order_relaxed);
    // This ring has one place per buffer, so returning a taken buffer always finds room.
    m_free[tail % m_free.size()] = index;
    m_freeTail.store(tail + 1, std::memory_order_release);
}

int MidiEventQueue::size() const
{
    const std::uint64_t head = m_head.load(std::memory_order_relaxed);
    return static_cast<int>(m_tail.load(std::memory_order_acquire) - head);
}

std::unique_ptr<MidiEvent> MidiEventQueue::take()
{
    const std::uint64_t head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire))
        return nullptr;
    const Slot& slot = m_slots[head % static_cast<std::uint64_t>(m_capacity)];
    auto event = std::make_unique<MidiEvent>();
    event->status = slot.status;
    event->data1 = slot.data1;
    event->data2 = slot.data2;
    event->time = slot.time;
    if (slot.sysexBuffer >= 0) {
        const auto& bytes = m_buffers[static_cast<std::size_t>(slot.sysexBuffer)];
        event->sysex = QByteArray(reinterpret_cast<const char*>(bytes.data()), slot.sysexLength);
        releaseBuffer(slot.sysexBuffer);
    }
    // Advanced last, because slot refers into the ring and the adding thread may reuse that place
    // as soon as m_head moves.
    m_head.store(head + 1, std::memory_order_release);
    return event;
}

void MidiEventQueue::clear()
{
    // Emptying through take also returns the sysex buffers to the free ring.
    while (take()) {
    }
}

} // namespace notara::midi
