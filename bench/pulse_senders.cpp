/*
 * Sends notes to a sound path in four ways and stamps each send with monotonicNs(), the clock
 * behind PulseRecorder::playedAt(), so the two times can be subtracted. The factories at the end
 * construct a sender, open it and hand it over only if that worked. JACK messages are stamped in
 * the audio cycle that delivers them, the others in the calling thread just before they are handed
 * on. ClickSender borrows the recorder's mainloop and connection, so the recorder must be started
 * first and outlive it. riseFrames() stands apart: it renders a note offline to find how long the
 * font takes to become loud.
 */
#include "pulse_senders.h"

#include "pulse_recorder.h"

#include "midi/SynthOutput.h"

#include <fluidsynth.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pulse/pulseaudio.h>

#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Calls each(message) for every whole channel message in bytes.
template <typename Each>
void forEachMessage(std::span<const std::uint8_t> bytes, Each each)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // The high nibble gives the message kind, and program change and channel pressure carry
        // one data byte instead of two. For 90 3C 64 C0 05 90 3C the offsets are 0, 3 and 5: two
        // messages are passed on, and the last is cut short and ends the walk. A data byte where a
        // status byte belongs ends it too, so running status is not expanded.
        const std::uint8_t kind = bytes[at] & 0xF0;
        const std::size_t length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
        if (bytes[at] < 0x80 || at + length > bytes.size())
            return;
        each(bytes.subspan(at, length));
        at += length;
    }
}

// Hands messages from the calling thread to JACK's process thread through one buffer and the
// m_pending flag. The caller fills the buffer and sets the flag, and cycle() writes the events and
// clears it.
class JackSender final : public NoteSender {
public:
    ~JackSender() override
    {
        // Closing the client ends the process callback before the members it uses are destroyed,
        // and also covers an open() that failed partway.
        if (m_client != nullptr)
            jack_client_close(m_client);
    }

    bool open(const std::string& target, std::string& error)
    {
        jack_status_t status{};
        m_client = jack_client_open("pulse_key_to_sound", JackNoStartServer, &status);
        if (m_client == nullptr) {
            error = "no JACK server";
            return false;
        }
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        // The order matters: the callback must be set before activation, and ports can be
        // connected only once the client is active. The chain stops at the first step that fails.
        if (m_port == nullptr || jack_set_process_callback(m_client, cycle, this) != 0 || jack_activate(m_client) != 0
            || jack_connect(m_client, jack_port_name(m_port), target.c_str()) != 0) {
            error = "cannot connect a JACK MIDI output to " + target;
            return false;
        }
        return true;
    }

    std::int64_t send(std::span<const std::uint8_t> messages) override
    {
        // At most 64 bytes are taken; what lies beyond is not sent.
        m_length = std::min(messages.size(), m_bytes.size());
        std::copy_n(messages.begin(), m_length, m_bytes.begin());
        // The release pairs with the acquire in cycle(), so the process thread sees the bytes and
        // length written above.
        m_pending.store(true, std::memory_order_release);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (m_pending.load(std::memory_order_acquire)) {
            // A cycle normally takes the messages within one period. A server that has stopped
            // calling back gives -1 after a second instead of a hang.
            if (std::chrono::steady_clock::now() > deadline)
                return -1;
            // Polling spares the process thread any lock or wake-up call. The sleep does not blur
            // the result, since the stamp is taken in cycle().
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return m_sentAt.load(std::memory_order_relaxed);
    }

    std::string describe() override
    {
        return "JACK MIDI, period " + std::to_string(jack_get_buffer_size(m_client)) + " frames at "
            + std::to_string(jack_get_sample_rate(m_client)) + " Hz";
    }

private:
    static int cycle(jack_nframes_t frames, void* self)
    {
        auto* s = static_cast<JackSender*>(self);
        void* buffer = jack_port_get_buffer(s->m_port, frames);
        // The output buffer has to be cleared in every cycle, also when nothing is pending, or old
        // contents could be sent again.
        jack_midi_clear_buffer(buffer);
        if (!s->m_pending.load(std::memory_order_acquire))
            return 0;
        // The receiver reads this cycle's events in this same cycle, after us.
        s->m_sentAt.store(monotonicNs(), std::memory_order_relaxed);
        forEachMessage(std::span(s->m_bytes.data(), s->m_length), [&](std::span<const std::uint8_t> message) {
            // Offset 0 places every message at the start of the period, in the order given.
            jack_midi_event_write(buffer, 0, message.data(), message.size());
        });
        // Cleared last, so that send() finds m_sentAt already stored and cannot refill the buffer
        // while it is being read.
        s->m_pending.store(false, std::memory_order_release);
        return 0;
    }

    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::array<std::uint8_t, 64> m_bytes{};
    std::size_t m_length = 0;
    std::atomic<bool> m_pending{false};
    std::atomic<std::int64_t> m_sentAt{0};
};

// Measures the program's own SynthOutput by passing it whole messages, one at a time.
class SynthSender final : public NoteSender {
public:
    SynthSender(const std::string& font, const std::string& driver)
        : m_synth({QString::fromStdString(font), QString::fromStdString(driver), {}})
    {
    }

    bool open(std::string& error)
    {
        if (!m_synth.open()) {
            error = "SynthOutput did not open";
            return false;
        }
        // A successful open() does not mean that the font is ready, so this waits for it and keeps
        // loading time out of the first measurement.
        if (!m_synth.waitForFont(std::chrono::seconds(10))) {
            error = "SynthOutput did not load its font";
            return false;
        }
        return true;
    }

    std::int64_t send(std::span<const std::uint8_t> messages) override
    {
        // Taken before the first message, so time spent inside SynthOutput counts as delay. All
        // messages of one call share this stamp.
        const std::int64_t at = monotonicNs();
        forEachMessage(messages, [&](std::span<const std::uint8_t> message) { m_synth.send(message); });
        return at;
    }

    std::string describe() override { return "SynthOutput, driver " + m_synth.audioDriver().toStdString(); }

private:
    notara::midi::SynthOutput m_synth;
};

// Drives FluidSynth directly through its own PulseAudio driver, with a chosen period size and
// count.
class FluidSender final : public NoteSender {
public:
    ~FluidSender() override
    {
        // The driver goes first because its thread pulls audio from the synth. The settings go
        // last because both were built from them.
        if (m_driver != nullptr)
            delete_fluid_audio_driver(m_driver);
        if (m_synth != nullptr)
            delete_fluid_synth(m_synth);
        if (m_settings != nullptr)
            delete_fluid_settings(m_settings);
    }

    bool open(const std::string& font, int periodSize, int periods, std::string& error)
    {
        m_settings = new_fluid_settings();
        // Notara's synthesis settings: FluidSynth's own, with dynamic sample
        // loading.
        fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
        fluid_settings_setstr(m_settings, "audio.driver", "pulseaudio");
        // Zero or less keeps FluidSynth's default. These values have to be set before the driver
        // is created, which reads them then.
        if (periodSize > 0)
            fluid_settings_setint(m_settings, "audio.period-size", periodSize);
        if (periods > 0)
            fluid_settings_setint(m_settings, "audio.periods", periods);
        m_synth = new_fluid_synth(m_settings);
        if (m_synth == nullptr || fluid_synth_sfload(m_synth, font.c_str(), 1) == FLUID_FAILED) {
            error = "FluidSynth cannot load " + font;
            return false;
        }
        // Created after the font is loaded, so audio starts only once the synth has something to
        // play.
        m_driver = new_fluid_audio_driver(m_settings, m_synth);
        if (m_driver == nullptr) {
            error = "FluidSynth's pulseaudio driver did not start";
            return false;
        }
        return true;
    }

    std::int64_t send(std::span<const std::uint8_t> messages) override
    {
        const std::int64_t at = monotonicNs();
        forEachMessage(messages, [&](std::span<const std::uint8_t> m) {
            // The low nibble is the channel: 93 3C 64 is a Note On for channel 3, key 60, velocity
            // 100. Kinds without a case, such as pitch bend, are ignored.
            const int channel = m[0] & 0x0F;
            switch (m[0] & 0xF0) {
            case 0x90:
                fluid_synth_noteon(m_synth, channel, m[1], m[2]);
                break;
            case 0x80:
                fluid_synth_noteoff(m_synth, channel, m[1]);
                break;
            case 0xB0:
                fluid_synth_cc(m_synth, channel, m[1], m[2]);
                break;
            case 0xC0:
                fluid_synth_program_change(m_synth, channel, m[1]);
                break;
            default:
                break;
            }
        });
        return at;
    }

    std::string describe() override
    {
        int size = 0;
        int periods = 0;
        // Read back from the settings, so the text also shows the defaults when open() was given
        // no values.
        fluid_settings_getint(m_settings, "audio.period-size", &size);
        fluid_settings_getint(m_settings, "audio.periods", &periods);
        return "FluidSynth, pulseaudio driver, period-size " + std::to_string(size) + ", periods "
            + std::to_string(periods);
    }

private:
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
};

// A playback stream kept fed with silence; a Note On puts a click after what
// is queued.
class ClickSender final : public NoteSender {
public:
    explicit ClickSender(PulseRecorder& recorder)
        : m_recorder(recorder)
    {
    }

    ~ClickSender() override
    {
        if (m_stream != nullptr) {
            // The recorder's mainloop thread is still running here, so the stream may only be
            // taken down under its lock.
            pa_threaded_mainloop_lock(m_recorder.mainloop());
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            pa_threaded_mainloop_unlock(m_recorder.mainloop());
        }
    }

    bool open(std::string& error)
    {
        pa_threaded_mainloop* loop = m_recorder.mainloop();
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, m_recorder.rate(), 2};
        pa_threaded_mainloop_lock(loop);
        m_stream = pa_stream_new(m_recorder.context(), "click", &spec, nullptr);
        // The state callback gets the loop, since it only signals, while the other two get this
        // object.
        pa_stream_set_state_callback(m_stream, onState, loop);
        pa_stream_set_write_callback(m_stream, onWrite, this);
        pa_stream_set_underflow_callback(m_stream, onUnderflow, this);
        // As pacat --latency-msec=1 asks: the server gives the least it can.
        pa_buffer_attr attr{};
        attr.maxlength = attr.minreq = attr.prebuf = attr.fragsize = static_cast<std::uint32_t>(-1);
        // 1000 µs at 48000 Hz is 48 frames of 8 bytes, so 384 bytes are asked for.
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(1000, &spec));
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                                                          | PA_STREAM_AUTO_TIMING_UPDATE);
        // No device is named, so the server picks the sink, normally the default one that the
        // recorder listens to.
        bool ok = pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) == 0;
        pa_stream_state_t state = PA_STREAM_CREATING;
        // The wait releases the lock so the state can change. If connecting failed at once, the
        // loop is skipped.
        while (ok && (state = pa_stream_get_state(m_stream)) == PA_STREAM_CREATING)
            pa_threaded_mainloop_wait(loop);
        ok = ok && state == PA_STREAM_READY;
        if (ok) {
            // The server may grant another length than was asked, so describe() reports the
            // granted one.
            const pa_buffer_attr* got = pa_stream_get_buffer_attr(m_stream);
            m_tlengthUs = pa_bytes_to_usec(got->tlength, &spec);
        }
        pa_threaded_mainloop_unlock(loop);
        if (!ok)
            error = std::string("cannot play to the server: ") + pa_strerror(pa_context_errno(m_recorder.context()));
        return ok;
    }

    std::int64_t send(std::span<const std::uint8_t> messages) override
    {
        bool noteOn = false;
        // A Note On with velocity 0 means Note Off by MIDI convention, so it makes no click. A
        // call without a sounding note writes nothing and just returns the time.
        forEachMessage(messages, [&](std::span<const std::uint8_t> m) { noteOn = noteOn || ((m[0] & 0xF0) == 0x90 && m[2] > 0); });
        if (!noteOn)
            return monotonicNs();
        // 20 ms of a square wave at half scale.
        const std::size_t frames = m_recorder.rate() / 50;
        std::vector<float> click(frames * 2);
        // At 48000 Hz this fills 960 frames, with the sign changing every 50: frames 0 to 49 are
        // +0.5 and 50 to 99 are -0.5, a 480 Hz tone. It starts at full height, so the first frame
        // is already loud.
        for (std::size_t i = 0; i < frames; ++i)
            click[2 * i] = click[2 * i + 1] = (i / 50) % 2 ? -0.5f : 0.5f;
        pa_threaded_mainloop_lock(m_recorder.mainloop());
        // Stamped once the lock is held, so waiting for the mainloop thread is not counted as
        // sound delay.
        const std::int64_t at = monotonicNs();
        // A relative seek of 0 appends after the queued silence. With no free callback the library
        // copies the data, so the local vector may go.
        pa_stream_write(m_stream, click.data(), click.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
        pa_threaded_mainloop_unlock(m_recorder.mainloop());
        return at;
    }

    std::string describe() override
    {
        return "click stream, tlength " + std::to_string(m_tlengthUs) + " us, "
            + std::to_string(m_underflows.load()) + " underflows";
    }

private:
    static void onState(pa_stream*, void* loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void onWrite(pa_stream* stream, std::size_t bytes, void*)
    {
        // The vector starts zeroed, and writing as much as the server asks for keeps the stream
        // running between clicks.
        std::vector<float> silence(bytes / sizeof(float));
        pa_stream_write(stream, silence.data(), silence.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
    }
    static void onUnderflow(pa_stream*, void* self)
    {
        // Counted on the mainloop thread and read by describe() on the caller's, hence the atomic.
        static_cast<ClickSender*>(self)->m_underflows.fetch_add(1);
    }

    PulseRecorder& m_recorder;
    pa_stream* m_stream = nullptr;
    pa_usec_t m_tlengthUs = 0;
    std::atomic<int> m_underflows{0};
};

} // namespace

// Renders the note at full velocity without an audio driver, so only the font and the synthesis
// count, not buffering. Returns the first frame in which either channel exceeds the threshold, or
// -1 if the font does not load or about a second passes without one.
long riseFrames(const std::string& font, unsigned rate, int note, float threshold)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    // Set before the synth is created, so that the frames counted are frames at the caller's rate.
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    long found = -1;
    if (synth != nullptr && fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED) {
        fluid_synth_noteon(synth, 0, note, 127);
        constexpr int Block = 64;
        std::vector<float> buffer(std::size_t{2} * Block);
        for (long done = 0; found < 0 && done < static_cast<long>(rate); done += Block) {
            // Left goes to even positions and right to odd ones of the same buffer, through start
            // offsets 0 and 1 and a step of 2.
            fluid_synth_write_float(synth, Block, buffer.data(), 0, 2, buffer.data(), 1, 2);
            for (int i = 0; i < 2 * Block && found < 0; ++i) {
                // Two samples make a frame, so i is halved: with done at 128, sample 37 belongs to
                // frame 128 + 18 = 146.
                if (std::fabs(buffer[static_cast<std::size_t>(i)]) > threshold)
                    found = done + i / 2;
            }
        }
    }
    if (synth != nullptr)
        delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return found;
}

std::unique_ptr<NoteSender> makeJackSender(const std::string& port, std::string& error)
{
    auto sender = std::make_unique<JackSender>();
    // If open() fails, the sender is destroyed on return and its destructor releases whatever was
    // already acquired. The other factories work the same way.
    return sender->open(port, error) ? std::move(sender) : nullptr;
}

std::unique_ptr<NoteSender> makeSynthSender(const std::string& font, const std::string& driver, std::string& error)
{
    auto sender = std::make_unique<SynthSender>(font, driver);
    return sender->open(error) ? std::move(sender) : nullptr;
}

std::unique_ptr<NoteSender> makeFluidSender(const std::string& font, int periodSize, int periods, std::string& error)
{
    auto sender = std::make_unique<FluidSender>();
    return sender->open(font, periodSize, periods, error) ? std::move(sender) : nullptr;
}

std::unique_ptr<NoteSender> makeClickSender(PulseRecorder& recorder, std::string& error)
{
    auto sender = std::make_unique<ClickSender>(recorder);
    // The sender keeps a reference to the recorder and locks its mainloop in the destructor, so it
    // must be destroyed before the recorder.
    return sender->open(error) ? std::move(sender) : nullptr;
}
