// Records the monitor of a sound server's default sink (PulseAudio, or
// PipeWire's pulse server) and tells when each recorded frame was played, on
// CLOCK_MONOTONIC, the clock the senders stamp their notes with.
//
// The sink plays frame n at t0 + n / rate on the server's clock, which is
// CLOCK_MONOTONIC. It mixes a block when it starts to play it, and the monitor
// passes the block on then or later, so each piece of recording that arrives
// bounds t0 from above: its arrival minus its first frame / rate. The least
// bound over the pieces around a frame is taken for t0; late wake-ups of this
// process, or of a loaded machine, only loosen bounds that are not used.
//
// A frame can still come up to a block early: the sink mixes a block whole at
// its start, and mixes it again after a rewind. The recorder asks for under a
// millisecond, which caps the sink's blocks, and so the error, for every
// stream under test; such a stream keeps its own delay all the same, since the
// server holds the difference in the stream's queue.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Now on CLOCK_MONOTONIC, in nanoseconds.
std::int64_t monotonicNs();

class PulseRecorder {
public:
    PulseRecorder() = default;
    ~PulseRecorder();
    PulseRecorder(const PulseRecorder&) = delete;
    PulseRecorder& operator=(const PulseRecorder&) = delete;

    // Connects to the default server and records its default sink's monitor.
    // False, with the reason in error, when that cannot be done.
    bool start(float threshold, std::string& error);

    unsigned rate() const { return m_rate; }
    std::string sinkName() const { return m_sink; }
    // Frames recorded so far.
    std::int64_t frames() const { return m_frames.load(std::memory_order_acquire); }
    // Frames since the last one above the threshold.
    std::int64_t quietFrames() const;

    // From frame on, the first frame above the threshold, or -1.
    std::int64_t firstLoudFrom(std::int64_t frame) const;
    // The loudest level in [from, to), in full scale.
    float peak(std::int64_t from, std::int64_t to) const;
    // Runs of at least minFrames frames of digital silence in [from, to),
    // and the frames they hold. A held sustained chord has none, so each is a
    // gap the server filled because the stream ran dry.
    std::pair<int, std::int64_t> silentRuns(std::int64_t from, std::int64_t to, int minFrames) const;
    // The CLOCK_MONOTONIC nanoseconds at which the sink played frame, from
    // the blocks that came within windowFrames of it; -1 when none did.
    std::int64_t playedAt(std::int64_t frame, std::int64_t windowFrames) const;

    // One line per playback stream on the server: its name, the time its
    // queue on the server holds and the sink's latency under it, in µs.
    std::string describeStreams();

    // The mainloop, for a sender that shares this connection.
    pa_threaded_mainloop* mainloop() const { return m_mainloop; }
    pa_context* context() const { return m_context; }

private:
    struct Block {
        std::int64_t arrival; // ns
        std::int64_t first;   // frame
    };

    static void onContextState(pa_context* context, void* self);
    static void onSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);
    bool waitFor(const std::atomic<bool>& done);

    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::string m_sink;
    std::string m_monitor;
    unsigned m_rate = 0;
    float m_threshold = 0.01f;
    std::atomic<bool> m_infoDone{false};
    std::atomic<bool> m_failed{false};

    // Written by the mainloop thread; read by the others under its lock.
    std::vector<float> m_levels;
    std::vector<Block> m_blocks;
    std::atomic<std::int64_t> m_frames{0};
    std::atomic<std::int64_t> m_lastLoud{-1};
};
