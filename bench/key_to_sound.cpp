// Key to sound: how long after a MIDI keyboard's Note On the first audible
// sample of a synthesizer comes out, counted in JACK frames.
//
//   key_to_sound --midi-to PORT --audio-from PORT [--audio-from PORT] [--trials N]
//                [--warmup N] [--threshold-db DB] [--note N]
//   key_to_sound --click X,Y --audio-from PORT [--audio-from PORT] [--trials N] ...
//   key_to_sound --stand-in CLIENT
//
// Two clients, so the graph has no loop and JACK orders it sender, synthesizer,
// recorder: the sender writes Note On at frame 0 of a cycle and notes that
// cycle's first frame; the recorder notes the absolute frame of the first
// sample above the threshold on any of its inputs (the louder side counts).
// Their difference is the latency, whatever the wall clock did. Each trial
// then releases the note and waits for 300 ms of silence and a random part of
// a period, so the Note On reaches the synthesizer at varied moments.
//
// With --click there is no sender: the left mouse button is pressed at the
// screen point X,Y (an on-screen key) through XTest, and the Note On frame is
// jack_frame_time() just before the press is flushed to the X server. So the
// figure adds the X server and the program's event loop to the MIDI path, and
// the random wait matters here: the press lands anywhere in a cycle.
//
// One line per trial goes to stderr; stdout gets one line:
//   median_ms min_ms max_ms median_frames trials_ok trials_lost
// A trial is lost when no sound comes within 2 s. Warm-up trials (default 1)
// are printed but not counted: the first note may pay for loading. Exits
// non-zero when a port is missing or every trial was lost.
//
// With --stand-in it is a silent keyboard instead: one client with one MIDI
// output port "out" that never sends, for a program that opens the first
// keyboard present at its start. It prints "ready" and runs until SIGTERM or
// SIGINT.
#include <X11/Xlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pthread.h>

#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int MaxInputs = 2;
constexpr double QuietSeconds = 0.3;
constexpr double LostSeconds = 2.0;
constexpr double StuckSeconds = 10.0;
// Two presses closer than the toolkit's double-click interval (400 ms by
// default) would make the second one a double click.
constexpr double ClickGapSeconds = 0.6;

// Not "None": Xlib defines that as a macro.
enum Request : int { Idle, NoteOn, NotesOff };

// Everything the process callbacks share with the main thread; atomics only,
// so neither side ever waits for the other.
struct Shared {
    jack_client_t* sender = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* audioIn[MaxInputs] = {};
    int inputs = 0;
    std::uint8_t note = 60;
    float threshold = 0.01f;

    std::atomic<int> request{Idle};
    std::atomic<jack_nframes_t> noteOnFrame{0};

    std::atomic<bool> armed{false};
    std::atomic<bool> hit{false};
    std::atomic<jack_nframes_t> hitFrame{0};
    std::atomic<float> peak{0.0f};
    // Frames since the last sample above the threshold (saturating).
    std::atomic<std::uint32_t> quietFrames{0};

    std::atomic<int> xruns{0};
    std::atomic<bool> shutDown{false};
};

int sendCycle(jack_nframes_t frames, void* arg)
{
    auto* s = static_cast<Shared*>(arg);
    void* buffer = jack_port_get_buffer(s->midiOut, frames);
    jack_midi_clear_buffer(buffer);
    const int request = s->request.load(std::memory_order_acquire);
    if (request == NoteOn) {
        const std::uint8_t on[] = {0x90, s->note, 0x7F};
        jack_midi_event_write(buffer, 0, on, sizeof on);
        s->noteOnFrame.store(jack_last_frame_time(s->sender), std::memory_order_relaxed);
    } else if (request == NotesOff) {
        const std::uint8_t off[] = {0x80, s->note, 0x00};
        const std::uint8_t allOff[] = {0xB0, 0x7B, 0x00};
        jack_midi_event_write(buffer, 0, off, sizeof off);
        jack_midi_event_write(buffer, 0, allOff, sizeof allOff);
    }
    if (request != Idle)
        s->request.store(Idle, std::memory_order_release);
    return 0;
}

int recordCycle(jack_nframes_t frames, void* arg)
{
    auto* s = static_cast<Shared*>(arg);
    const jack_nframes_t start = jack_last_frame_time(s->recorder);
    const float* in[MaxInputs] = {};
    for (int p = 0; p < s->inputs; ++p)
        in[p] = static_cast<const float*>(jack_port_get_buffer(s->audioIn[p], frames));
    const bool armed = s->armed.load(std::memory_order_acquire);
    bool found = s->hit.load(std::memory_order_relaxed);
    float peak = s->peak.load(std::memory_order_relaxed);
    std::int64_t lastLoud = -1;
    for (jack_nframes_t i = 0; i < frames; ++i) {
        float level = 0.0f;
        for (int p = 0; p < s->inputs; ++p)
            level = std::max(level, std::fabs(in[p][i]));
        if (level <= s->threshold)
            continue;
        lastLoud = i;
        if (armed) {
            peak = std::max(peak, level);
            if (!found) {
                found = true;
                s->hitFrame.store(start + i, std::memory_order_relaxed);
                s->hit.store(true, std::memory_order_release);
            }
        }
    }
    if (armed)
        s->peak.store(peak, std::memory_order_relaxed);
    const std::uint32_t quiet = s->quietFrames.load(std::memory_order_relaxed);
    s->quietFrames.store(lastLoud >= 0 ? static_cast<std::uint32_t>(frames - 1 - lastLoud)
                                       : std::min<std::uint32_t>(quiet + frames, UINT32_MAX / 2),
                         std::memory_order_relaxed);
    return 0;
}

int countXrun(void* arg)
{
    static_cast<Shared*>(arg)->xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void serverGone(void* arg)
{
    static_cast<Shared*>(arg)->shutDown.store(true);
}

[[noreturn]] void usage(const std::string& message)
{
    std::fprintf(stderr,
                 "key_to_sound: %s\nusage: key_to_sound --midi-to PORT --audio-from PORT [--audio-from PORT] "
                 "[--trials N] [--warmup N] [--threshold-db DB] [--note N]\n       key_to_sound --click X,Y "
                 "--audio-from PORT [--audio-from PORT] [--trials N] [--warmup N] [--threshold-db DB]\n"
                 "       key_to_sound --stand-in CLIENT\n",
                 message.c_str());
    std::exit(2);
}

jack_client_t* openClient(const char* name)
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr) {
        std::fprintf(stderr, "key_to_sound: no JACK server (status 0x%x)\n", static_cast<unsigned>(status));
        std::exit(1);
    }
    return client;
}

int silentCycle(jack_nframes_t frames, void* port)
{
    jack_midi_clear_buffer(jack_port_get_buffer(static_cast<jack_port_t*>(port), frames));
    return 0;
}

int standIn(const std::string& name)
{
    // Blocked before JACK's threads start, so only sigwait takes the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    jack_client_t* client = openClient(name.c_str());
    jack_port_t* port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (port == nullptr || jack_set_process_callback(client, silentCycle, port) != 0 || jack_activate(client) != 0) {
        std::fprintf(stderr, "key_to_sound: could not start the stand-in keyboard\n");
        jack_client_close(client);
        return 1;
    }
    std::printf("ready %s\n", jack_port_name(port));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    jack_client_close(client);
    return 0;
}

using Clock = std::chrono::steady_clock;

// Polls every millisecond until done() holds, for at most seconds; false on
// time-out or when the server went.
template <typename Done>
bool waitFor(const Shared& s, double seconds, Done done)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (s.shutDown.load() || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The left button at one screen point, pressed and released through XTest.
class Clicker {
public:
    bool open(int x, int y)
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            std::fprintf(stderr, "key_to_sound: cannot open the X display\n");
            return false;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "key_to_sound: the X server has no XTest extension\n");
            return false;
        }
        m_x = x;
        m_y = y;
        return true;
    }
    ~Clicker()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    void moveThere()
    {
        XTestFakeMotionEvent(m_display, -1, m_x, m_y, CurrentTime);
        XFlush(m_display);
    }
    // The press is queued first, so the frame read last is as close as can be
    // to the moment the request leaves.
    jack_nframes_t press(jack_client_t* clock)
    {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        const jack_nframes_t frame = jack_frame_time(clock);
        XFlush(m_display);
        return frame;
    }
    void release()
    {
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display* m_display = nullptr;
    int m_x = 0;
    int m_y = 0;
};

bool ask(Shared& s, Request request)
{
    s.request.store(request, std::memory_order_release);
    return waitFor(s, 1.0, [&] { return s.request.load(std::memory_order_acquire) == Idle; });
}

} // namespace

int main(int argc, char* argv[])
{
    std::string midiTo;
    std::vector<std::string> audioFrom;
    int trials = 20;
    int warmups = 1;
    double thresholdDb = -40.0;
    int note = 60;
    std::string standInName;
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--midi-to")
            midiTo = value;
        else if (arg == "--audio-from")
            audioFrom.push_back(value);
        else if (arg == "--trials")
            trials = std::atoi(value.c_str());
        else if (arg == "--warmup")
            warmups = std::atoi(value.c_str());
        else if (arg == "--threshold-db")
            thresholdDb = std::atof(value.c_str());
        else if (arg == "--note")
            note = std::atoi(value.c_str());
        else if (arg == "--stand-in")
            standInName = value;
        else if (arg == "--click") {
            click = std::sscanf(value.c_str(), "%d,%d", &clickX, &clickY) == 2;
            if (!click)
                usage("--click wants X,Y");
        }
        else
            usage("unknown option " + arg);
    }
    if (!standInName.empty())
        return standIn(standInName);
    if (audioFrom.empty() || click == !midiTo.empty())
        usage("--audio-from and one of --midi-to or --click are required");
    if (audioFrom.size() > MaxInputs)
        usage("at most two --audio-from ports");
    if (trials < 1 || warmups < 0 || note < 0 || note > 127)
        usage("--trials must be at least 1, --warmup not negative, --note 0-127");

    Shared s;
    s.note = static_cast<std::uint8_t>(note);
    s.threshold = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
    s.inputs = static_cast<int>(audioFrom.size());
    Clicker clicker;
    if (click && !clicker.open(clickX, clickY))
        return 1;
    if (!click)
        s.sender = openClient("key_to_sound_send");
    s.recorder = openClient("key_to_sound_record");
    if (!click)
        s.midiOut = jack_port_register(s.sender, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    for (int p = 0; p < s.inputs; ++p) {
        const std::string name = "in_" + std::to_string(p + 1);
        s.audioIn[p] = jack_port_register(s.recorder, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    if ((!click && s.midiOut == nullptr) || std::any_of(s.audioIn, s.audioIn + s.inputs, [](auto* p) { return p == nullptr; })) {
        std::fprintf(stderr, "key_to_sound: could not register the ports\n");
        return 1;
    }
    if (!click) {
        jack_set_process_callback(s.sender, sendCycle, &s);
        jack_on_shutdown(s.sender, serverGone, &s);
    }
    jack_set_process_callback(s.recorder, recordCycle, &s);
    jack_set_xrun_callback(s.recorder, countXrun, &s);
    jack_on_shutdown(s.recorder, serverGone, &s);

    auto finish = [&](int status) {
        if (s.sender != nullptr)
            jack_client_close(s.sender);
        jack_client_close(s.recorder);
        return status;
    };
    if (!click && jack_port_by_name(s.sender, midiTo.c_str()) == nullptr) {
        std::fprintf(stderr, "key_to_sound: no JACK port %s\n", midiTo.c_str());
        return finish(1);
    }
    for (const std::string& port : audioFrom) {
        if (jack_port_by_name(s.recorder, port.c_str()) == nullptr) {
            std::fprintf(stderr, "key_to_sound: no JACK port %s\n", port.c_str());
            return finish(1);
        }
    }
    if ((!click && jack_activate(s.sender) != 0) || jack_activate(s.recorder) != 0) {
        std::fprintf(stderr, "key_to_sound: could not activate the clients\n");
        return finish(1);
    }
    bool connected = click || jack_connect(s.sender, jack_port_name(s.midiOut), midiTo.c_str()) == 0;
    for (int p = 0; p < s.inputs; ++p)
        connected = connected && jack_connect(s.recorder, audioFrom[p].c_str(), jack_port_name(s.audioIn[p])) == 0;
    if (!connected) {
        std::fprintf(stderr, "key_to_sound: could not connect the ports\n");
        return finish(1);
    }

    const double rate = jack_get_sample_rate(s.recorder);
    const jack_nframes_t period = jack_get_buffer_size(s.recorder);
    const auto quietNeeded = static_cast<std::uint32_t>(QuietSeconds * rate);
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> partOfPeriod(0.0, 1.0);
    std::vector<std::int64_t> latencies;
    int lost = 0;
    auto lastPress = Clock::now() - std::chrono::seconds(1);

    for (int trial = -warmups; trial < trials; ++trial) {
        if (click) {
            clicker.moveThere();
            std::this_thread::sleep_until(lastPress + std::chrono::duration<double>(ClickGapSeconds));
        }
        if (!waitFor(s, StuckSeconds, [&] { return s.quietFrames.load() >= quietNeeded; })) {
            std::fprintf(stderr, "key_to_sound: the input did not fall silent within %.0f s\n", StuckSeconds);
            return finish(1);
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(partOfPeriod(random) * period / rate));

        s.hit.store(false);
        s.peak.store(0.0f);
        s.armed.store(true, std::memory_order_release);
        if (click) {
            s.noteOnFrame.store(clicker.press(s.recorder));
            lastPress = Clock::now();
        } else if (!ask(s, NoteOn)) {
            std::fprintf(stderr, "key_to_sound: the sender's process callback does not run\n");
            return finish(1);
        }
        const bool heard = waitFor(s, LostSeconds, [&] { return s.hit.load(std::memory_order_acquire); });
        // Some of the note, for its peak, before it is released.
        if (heard)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        s.armed.store(false);
        const jack_nframes_t on = s.noteOnFrame.load();
        const char* label = trial < 0 ? "warm-up" : "trial";
        const int number = trial < 0 ? trial + warmups + 1 : trial + 1;
        if (heard) {
            const auto frames = static_cast<std::int32_t>(s.hitFrame.load() - on);
            std::fprintf(stderr, "%s %d: frames=%d ms=%.2f note_on_frame=%u peak_dbfs=%.1f\n", label, number, frames,
                         frames * 1000.0 / rate, on, 20.0 * std::log10(std::max(s.peak.load(), 1e-9f)));
            if (trial >= 0)
                latencies.push_back(frames);
        } else {
            std::fprintf(stderr, "%s %d: lost (no sound within %.0f s)\n", label, number, LostSeconds);
            if (trial >= 0)
                ++lost;
        }
        if (click)
            clicker.release();
        else if (!ask(s, NotesOff)) {
            std::fprintf(stderr, "key_to_sound: the sender's process callback does not run\n");
            return finish(1);
        }
        // The release must start before the silence is looked for.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "key_to_sound: %d xruns\n", s.xruns.load());
    if (latencies.empty()) {
        std::fprintf(stderr, "key_to_sound: every trial was lost\n");
        return finish(1);
    }
    std::sort(latencies.begin(), latencies.end());
    const std::size_t n = latencies.size();
    const double median = n % 2 ? latencies[n / 2] : (latencies[n / 2 - 1] + latencies[n / 2]) / 2.0;
    auto ms = [&](double frames) { return frames * 1000.0 / rate; };
    std::printf("%.2f %.2f %.2f %.1f %zu %d\n", ms(median), ms(static_cast<double>(latencies.front())),
                ms(static_cast<double>(latencies.back())), median, n, lost);
    return finish(0);
}
