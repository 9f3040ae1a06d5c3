/*
 * Exercises the queue that hands incoming MIDI messages from a producer to a consumer. append
 * filters a message and stores it as one event or, for system exclusive data, as pieces of at most
 * one buffer; take returns the events oldest first. Two limits apply separately, the number of
 * events and the pool of sysex buffers, and the single-threaded tests reach each on its own. The
 * last test runs both ends at once and works out from an event's time what its bytes must be, so
 * lost messages are allowed but damaged or reordered ones are not.
 */
#include "midi/MidiEventQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using notara::midi::MidiEventQueue;
using notara::midi::MidiEvent;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr int Capacity = 1024;
constexpr int SysexBuffers = 16;
constexpr int SysexSize = 4096;

// F0, a recognisable body derived from the seed, F7.
Bytes sysex(std::size_t length, std::uint32_t seed = 0)
{
    // The length must be at least 1, because front and back need an element. Masking to seven bits
    // keeps status bytes out of the body, so F0 can only be the first byte: length 6 with seed 3
    // gives F0 04 05 06 07 F7.
    Bytes bytes(length);
    bytes.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((seed + i) & 0x7F);
    bytes.back() = 0xF7;
    return bytes;
}

Bytes sysexBytes(const MidiEvent& event)
{
    return Bytes(event.sysex.begin(), event.sysex.end());
}

} // namespace

TEST(MidiEventQueue, KeepsShortMessagesAndDropsClockSensingAndStrayBytes)
{
    struct Case {
        const char* name;
        Bytes message;
        bool kept;
        std::uint8_t status, data1, data2;
    };
    const Case cases[] = {
        {"note on", {0x90, 0x3C, 0x7F}, true, 0x90, 0x3C, 0x7F},
        {"program change has one data byte", {0xC3, 0x05}, true, 0xC3, 0x05, 0},
        {"channel pressure has one data byte", {0xD0, 0x40}, true, 0xD0, 0x40, 0},
        {"time code quarter frame", {0xF1, 0x25}, true, 0xF1, 0x25, 0},
        {"song position", {0xF2, 0x10, 0x20}, true, 0xF2, 0x10, 0x20},
        {"tune request has none", {0xF6}, true, 0xF6, 0, 0},
        {"start", {0xFA}, true, 0xFA, 0, 0},
        {"timing clock", {0xF8}, false, 0, 0, 0},
        {"active sensing", {0xFE}, false, 0, 0, 0},
        {"empty message", {}, false, 0, 0, 0},
        {"data byte without status", {0x3C, 0x40}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiEventQueue queue(Capacity, SysexBuffers, SysexSize);
        EXPECT_EQ(queue.append(c.message, 7), c.kept);
        ASSERT_EQ(queue.size(), c.kept ? 1 : 0);
        if (!c.kept)
            continue;
        const auto event = queue.take();
        ASSERT_TRUE(event);
        EXPECT_EQ(event->status, c.status);
        EXPECT_EQ(event->data1, c.data1);
        EXPECT_EQ(event->data2, c.data2);
        EXPECT_EQ(event->time, 7u);
        EXPECT_TRUE(event->sysex.isEmpty());
        EXPECT_EQ(queue.size(), 0);
        EXPECT_FALSE(queue.take());
    }
}

TEST(MidiEventQueue, SplitsSysexIntoPiecesOfOneBuffer)
{
    struct Case {
        std::size_t length;
        std::vector<int> pieces;
    };
    // 4096 bytes fill one buffer exactly and must not leave an empty second piece; 10000 bytes
    // fill two and leave 1808.
    const Case cases[] = {
        {6, {6}},
        {4096, {4096}},
        {4097, {4096, 1}},
        {10000, {4096, 4096, 1808}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        MidiEventQueue queue(Capacity, SysexBuffers, SysexSize);
        const Bytes message = sysex(c.length, 3);
        EXPECT_TRUE(queue.append(message, 42));
        ASSERT_EQ(queue.size(), static_cast<int>(c.pieces.size()));
        Bytes joined;
        for (int length : c.pieces) {
            const auto event = queue.take();
            ASSERT_TRUE(event);
            EXPECT_EQ(event->status, 0xF0);
            EXPECT_EQ(event->data1, 0);
            EXPECT_EQ(event->data2, 0);
            EXPECT_EQ(event->time, 42u);
            EXPECT_EQ(event->sysex.size(), length);
            const Bytes piece = sysexBytes(*event);
            joined.insert(joined.end(), piece.begin(), piece.end());
        }
        EXPECT_EQ(joined, message);
    }
}

TEST(MidiEventQueue, FullQueueDropsTheNewcomersAndKeepsOrder)
{
    MidiEventQueue queue(Capacity, SysexBuffers, SysexSize);
    // Of the 1030 appends the first 1024 fit and times 1024 to 1029 are refused, so the loop
    // further down must find exactly times 0 to 1023.
    for (std::uint32_t i = 0; i < Capacity + 6; ++i)
        queue.append(Bytes{0x90, static_cast<std::uint8_t>(i & 0x7F), 0x40}, i);
    EXPECT_EQ(queue.size(), Capacity);
    EXPECT_FALSE(queue.append(Bytes{0x80, 0x3C, 0x40}, 9999));
    // No sysex buffer is in use here, so this refusal comes from the event count alone.
    EXPECT_FALSE(queue.append(sysex(10), 9999));

    for (std::uint32_t i = 0; i < Capacity; ++i) {
        const auto event = queue.take();
        ASSERT_TRUE(event);
        ASSERT_EQ(event->time, i);
    }
    EXPECT_FALSE(queue.take());
    EXPECT_TRUE(queue.append(Bytes{0x80, 0x3C, 0x40}, 5));
    EXPECT_EQ(queue.size(), 1);
}

TEST(MidiEventQueue, SysexStopsWhenTheBuffersRunOutAndResumesOnceTaken)
{
    MidiEventQueue queue(Capacity, SysexBuffers, SysexSize);
    // One piece more than there are buffers: the tail is lost, not reordered.
    const Bytes tooLong = sysex(SysexSize * (SysexBuffers + 1), 1);
    // The message needs 17 pieces and 16 buffers exist. append still returns true, so true means
    // that something was kept, not that the whole message was.
    EXPECT_TRUE(queue.append(tooLong, 1));
    EXPECT_EQ(queue.size(), SysexBuffers);
    EXPECT_FALSE(queue.append(sysex(20), 2));
    EXPECT_TRUE(queue.append(Bytes{0x90, 0x3C, 0x7F}, 3)) << "short messages need no buffer";

    const auto first = queue.take();
    ASSERT_TRUE(first);
    EXPECT_EQ(sysexBytes(*first), Bytes(tooLong.begin(), tooLong.begin() + SysexSize));
    // The taken event is still alive in first, so it is take that frees the buffer, not the end of
    // the event's life.
    EXPECT_TRUE(queue.append(sysex(20), 4)) << "a taken event gives its buffer back";

    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(queue.append(sysex(SysexSize * SysexBuffers), 5)) << "clearing gives every buffer back";
    EXPECT_EQ(queue.size(), SysexBuffers);
}

// Run under the thread sanitizer too: one driver thread floods while the
// window side drains. What is kept must be whole and in order.
TEST(MidiEventQueue, FloodFromAProducerThreadWhileTheConsumerDrains)
{
    constexpr std::uint32_t Messages = 200'000;
    constexpr std::uint32_t SysexEvery = 97;
    constexpr std::size_t SysexLength = 5000; // two pieces
    MidiEventQueue queue(Capacity, SysexBuffers, SysexSize);
    std::atomic<bool> done{false};

    std::thread producer([&] {
        // The index is both the time and the source of the bytes. Index 35 is sent as 93 23 40;
        // index 970 divides by 97 and by 10 and goes out as sysex, because that test comes first.
        for (std::uint32_t i = 0; i < Messages; ++i) {
            if (i % SysexEvery == 0)
                queue.append(sysex(SysexLength, i), i);
            else if (i % 10 == 0)
                queue.append(Bytes{0xF8}, i);
            else
                queue.append(Bytes{static_cast<std::uint8_t>(0x90 | (i % 16)), static_cast<std::uint8_t>(i & 0x7F), 0x40}, i);
        }
        done.store(true);
    });

    // Lies below the first possible time, 0, so that the first event passes the strictly
    // increasing check.
    std::int64_t lastTime = -1;
    bool lastWasFirstPiece = false;
    int kept = 0;
    int maxSize = 0;
    bool failed = false;
    for (;;) {
        // Read before take: once done is seen as true, every append has ended, so a queue found
        // empty afterwards stays empty and the loop may stop.
        const bool finished = done.load();
        maxSize = std::max(maxSize, queue.size());
        auto event = queue.take();
        if (!event) {
            if (finished && queue.empty())
                break;
            continue;
        }
        ++kept;
        const std::int64_t time = event->time;
        if (event->status == 0xF0) {
            const Bytes expected = sysex(SysexLength, event->time);
            const Bytes piece = sysexBytes(*event);
            const bool firstPiece = !piece.empty() && piece.front() == 0xF0;
            if (firstPiece) {
                failed |= time <= lastTime;
                failed |= piece != Bytes(expected.begin(), expected.begin() + SysexSize);
            } else {
                // A second piece is valid only straight after the first piece of the same message.
                // A first piece with no successor is accepted, since the tail may have been
                // refused for lack of room.
                failed |= !(lastWasFirstPiece && time == lastTime);
                failed |= piece != Bytes(expected.begin() + SysexSize, expected.end());
            }
            lastWasFirstPiece = firstPiece;
        } else {
            failed |= time <= lastTime;
            failed |= event->status == 0xF8;
            failed |= event->status != (0x90 | (time % 16)) || event->data1 != (time & 0x7F);
            lastWasFirstPiece = false;
        }
        lastTime = time;
        if (failed) {
            ADD_FAILURE() << "event at " << time << " out of order or damaged";
            break;
        }
    }
    // Needed after an early break too: the thread uses queue and done by reference, and destroying
    // a thread that is still joinable ends the program.
    producer.join();
    EXPECT_LE(maxSize, Capacity);
    EXPECT_GT(kept, 0);
}
