/*
 * Turns the monitor stream into one peak level per frame plus a list of block arrivals, and
 * answers timing and silence queries from them. start() goes through context, server info, sink
 * info and stream in that order: callbacks on the mainloop thread store results and signal, while
 * start() waits with the mainloop lock held. From then on onRead() appends, and the queries that
 * read the vectors take that lock. frames() and quietFrames() need only atomics. Queries that lock
 * need the mainloop that start() creates.
 */
#include "pulse_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

// The record stream is opened with this count, so onRead() can rely on it whatever the sink's own
// layout is.
constexpr unsigned Channels = 2;
// Asked as our latency, this holds the sink to blocks of under a millisecond.
constexpr std::uint32_t FragmentFrames = 32;

} // namespace

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication, so the product is formed in 64 bits even
    // where time_t is narrower.
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

PulseRecorder::~PulseRecorder()
{
    // Stopping joins the mainloop thread, so no callback can touch the stream, the context or this
    // object during the releases below, and they need no lock. The null checks cover a recorder
    // that was never started or whose start() gave up halfway.
    if (m_mainloop != nullptr)
        pa_threaded_mainloop_stop(m_mainloop);
    if (m_stream != nullptr)
        pa_stream_unref(m_stream);
    if (m_context != nullptr) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_mainloop != nullptr)
        pa_threaded_mainloop_free(m_mainloop);
}

void PulseRecorder::onContextState(pa_context* context, void* self)
{
    auto* r = static_cast<PulseRecorder*>(self);
    const pa_context_state_t state = pa_context_get_state(context);
    // The flag is never cleared. It is what ends a wait for an answer that a lost connection will
    // no longer deliver.
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        r->m_failed.store(true);
    pa_threaded_mainloop_signal(r->m_mainloop, 0);
}

void PulseRecorder::onServerInfo(pa_context* context, const pa_server_info* info, void* self)
{
    auto* r = static_cast<PulseRecorder*>(self);
    if (info == nullptr || info->default_sink_name == nullptr) {
        r->m_failed.store(true);
        pa_threaded_mainloop_signal(r->m_mainloop, 0);
        return;
    }
    // The info lasts only for this callback, so the name is copied. The sink lookup is chained
    // from here, and m_infoDone stays false until that second answer is complete.
    r->m_sink = info->default_sink_name;
    pa_operation* op = pa_context_get_sink_info_by_name(context, info->default_sink_name, onSinkInfo, self);
    if (op != nullptr)
        pa_operation_unref(op);
}

void PulseRecorder::onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* self)
{
    auto* r = static_cast<PulseRecorder*>(self);
    // A found sink arrives in one call, followed by a closing call with a null info. A failed
    // lookup makes only the closing call, with a negative eol, so m_monitor stays empty and
    // start() reports the error.
    if (info != nullptr) {
        r->m_monitor = info->monitor_source_name != nullptr ? info->monitor_source_name : "";
        r->m_rate = info->sample_spec.rate;
        return;
    }
    if (eol != 0) {
        r->m_infoDone.store(true);
        pa_threaded_mainloop_signal(r->m_mainloop, 0);
    }
}

void PulseRecorder::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseRecorder*>(self)->m_mainloop, 0);
}

void PulseRecorder::onRead(pa_stream* stream, std::size_t, void* self)
{
    auto* r = static_cast<PulseRecorder*>(self);
    // Read before the loop, so the time spent copying samples does not loosen the bounds that
    // playedAt() derives.
    const std::int64_t arrival = monotonicNs();
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        // A frame is two floats, 8 bytes, so a 256-byte fragment holds 32 frames.
        const std::size_t count = bytes / (sizeof(float) * Channels);
        const std::int64_t first = static_cast<std::int64_t>(r->m_levels.size());
        r->m_blocks.push_back({arrival, first});
        // A hole (no data) is silence the server never had.
        const auto* samples = static_cast<const float*>(data);
        for (std::size_t i = 0; i < count; ++i) {
            float level = 0.0f;
            if (samples != nullptr) {
                // Taking the louder channel lets a sound on one side alone cross the threshold.
                for (unsigned c = 0; c < Channels; ++c)
                    level = std::max(level, std::fabs(samples[i * Channels + c]));
            }
            r->m_levels.push_back(level);
            if (level > r->m_threshold)
                r->m_lastLoud.store(first + static_cast<std::int64_t>(i), std::memory_order_relaxed);
        }
        // The sample pointer is valid only until the drop, so this comes after the loop. A hole
        // must be dropped too, or the next peek would return it again.
        pa_stream_drop(stream);
        r->m_frames.store(static_cast<std::int64_t>(r->m_levels.size()), std::memory_order_release);
    }
}

// Call with the mainloop lock held: the wait releases it while asleep, which lets the callbacks
// run. Signals carry no reason, so both flags are tested again after each wake-up. Failure wins
// even if done is also set.
bool PulseRecorder::waitFor(const std::atomic<bool>& done)
{
    while (!done.load() && !m_failed.load())
        pa_threaded_mainloop_wait(m_mainloop);
    return !m_failed.load();
}

bool PulseRecorder::start(float threshold, std::string& error)
{
    // Set before the mainloop thread exists, so onRead() can read it without synchronisation.
    m_threshold = threshold;
    m_mainloop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "pulse_key_to_sound recorder");
    pa_context_set_state_callback(m_context, onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        error = std::string("no sound server: ") + pa_strerror(pa_context_errno(m_context));
        return false;
    }
    // Taken before the thread starts, so no state change can slip in between testing the state and
    // waiting for its signal.
    pa_threaded_mainloop_lock(m_mainloop);
    pa_threaded_mainloop_start(m_mainloop);
    while (pa_context_get_state(m_context) != PA_CONTEXT_READY && !m_failed.load())
        pa_threaded_mainloop_wait(m_mainloop);
    if (m_failed.load()) {
        error = std::string("no sound server: ") + pa_strerror(pa_context_errno(m_context));
        pa_threaded_mainloop_unlock(m_mainloop);
        return false;
    }
    if (pa_operation* op = pa_context_get_server_info(m_context, onServerInfo, this))
        pa_operation_unref(op);
    if (!waitFor(m_infoDone) || m_monitor.empty() || m_rate == 0) {
        error = "the server has no default sink with a monitor";
        pa_threaded_mainloop_unlock(m_mainloop);
        return false;
    }
    // Recording at the sink's own rate avoids resampling, so recorded frames can be converted to
    // time with m_rate.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, m_rate, Channels};
    m_stream = pa_stream_new(m_context, "monitor", &spec, nullptr);
    pa_stream_set_state_callback(m_stream, onStreamState, this);
    pa_stream_set_read_callback(m_stream, onRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // This is 4 * 32 * 2 = 256 bytes, or about 0.67 ms at 48000 Hz. The fields set to -1 are left
    // to the server.
    attr.fragsize = static_cast<std::uint32_t>(sizeof(float)) * FragmentFrames * Channels;
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    // Room for 120 seconds, 5,760,000 levels at 48000 Hz, keeps the vector from reallocating
    // inside onRead() until then.
    m_levels.reserve(std::size_t{m_rate} * 120);
    // DONT_MOVE keeps the recording on this monitor if streams are rerouted. ADJUST_LATENCY
    // applies the fragment size to the device's latency, not just to this stream's buffer.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(m_stream, m_monitor.c_str(), &attr, flags) < 0) {
        error = std::string("cannot record ") + m_monitor + ": " + pa_strerror(pa_context_errno(m_context));
        pa_threaded_mainloop_unlock(m_mainloop);
        return false;
    }
    pa_stream_state_t state;
    while ((state = pa_stream_get_state(m_stream)) == PA_STREAM_CREATING)
        pa_threaded_mainloop_wait(m_mainloop);
    pa_threaded_mainloop_unlock(m_mainloop);
    if (state != PA_STREAM_READY) {
        error = std::string("cannot record ") + m_monitor + ": " + pa_strerror(pa_context_errno(m_context));
        return false;
    }
    return true;
}

std::string PulseRecorder::describeStreams()
{
    struct Listing {
        pa_threaded_mainloop* loop;
        std::string text;
        bool done = false;
    } listing{m_mainloop, {}};
    auto each = [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
        auto* l = static_cast<Listing*>(data);
        if (info != nullptr) {
            const char* name = pa_proplist_gets(info->proplist, PA_PROP_MEDIA_NAME);
            l->text += std::string("stream '") + (name != nullptr ? name : info->name) + "' buffer_us="
                + std::to_string(info->buffer_usec) + " sink_us=" + std::to_string(info->sink_usec) + "\n";
        }
        if (eol != 0) {
            l->done = true;
            pa_threaded_mainloop_signal(l->loop, 0);
        }
    };
    pa_threaded_mainloop_lock(m_mainloop);
    if (pa_operation* op = pa_context_get_sink_input_info_list(m_context, each, &listing)) {
        // The listing lives on this stack frame, so the function waits for the closing call.
        // Testing the operation as well ends the wait if it is cancelled.
        while (!listing.done && pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_mainloop);
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return listing.text;
}

std::int64_t PulseRecorder::quietFrames() const
{
    // With 1000 frames and the last loud one at 899 this gives 100. With none loud, the initial -1
    // makes it the full 1000. It may briefly be negative while onRead() is inside a fragment.
    return frames() - 1 - m_lastLoud.load(std::memory_order_relaxed);
}

std::int64_t PulseRecorder::firstLoudFrom(std::int64_t frame) const
{
    pa_threaded_mainloop_lock(m_mainloop);
    std::int64_t found = -1;
    for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(frame, 0)); i < m_levels.size(); ++i) {
        if (m_levels[i] > m_threshold) {
            found = static_cast<std::int64_t>(i);
            break;
        }
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return found;
}

float PulseRecorder::peak(std::int64_t from, std::int64_t to) const
{
    pa_threaded_mainloop_lock(m_mainloop);
    float loudest = 0.0f;
    to = std::min<std::int64_t>(to, static_cast<std::int64_t>(m_levels.size()));
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < to; ++i)
        loudest = std::max(loudest, m_levels[static_cast<std::size_t>(i)]);
    pa_threaded_mainloop_unlock(m_mainloop);
    return loudest;
}

std::pair<int, std::int64_t> PulseRecorder::silentRuns(std::int64_t from, std::int64_t to, int minFrames) const
{
    pa_threaded_mainloop_lock(m_mainloop);
    int runs = 0;
    std::int64_t silent = 0;
    std::int64_t run = 0;
    to = std::min<std::int64_t>(to, static_cast<std::int64_t>(m_levels.size()));
    // The loop goes one step past the range to close a run that reaches its end; i < to guards the
    // read. For levels 0, 0, 0.5, 0, 0, 0 and minFrames 3, the first run is dropped and the second
    // is counted at i = 6, giving {1, 3}.
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i <= to; ++i) {
        if (i < to && m_levels[static_cast<std::size_t>(i)] == 0.0f) {
            ++run;
            continue;
        }
        if (run >= minFrames) {
            ++runs;
            silent += run;
        }
        run = 0;
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return {runs, silent};
}

std::int64_t PulseRecorder::playedAt(std::int64_t frame, std::int64_t windowFrames) const
{
    pa_threaded_mainloop_lock(m_mainloop);
    std::int64_t best = -1;
    // Blocks are stored in rising frame order, so walking back can skip those past the window and
    // stop at the first one before it.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
        if (it->first > frame + windowFrames)
            continue;
        if (it->first < frame - windowFrames)
            break;
        // At 48000 Hz, a block with first 48000 arriving at 5,001,000,000 ns gives 4,001,000,000.
        // One with first 48032 arriving at 5,001,500,000 gives 4,000,833,334, which is less and
        // wins. Frame 48010 then played at 5,001,041,667.
        const std::int64_t bound = it->arrival - it->first * 1000000000 / m_rate;
        if (best < 0 || bound < best)
            best = bound;
    }
    pa_threaded_mainloop_unlock(m_mainloop);
    return best < 0 ? -1 : best + frame * 1000000000 / m_rate;
}
