// Key to sound on a desktop sound server (PulseAudio, or PipeWire's pulse
// server): how long after a Note On is sent the first sample above the
// threshold plays on the server's default sink.
//
//   pulse_key_to_sound SENDER [--trials N] [--warmup N] [--threshold-db DB] [--note N]
//   pulse_key_to_sound SENDER --hold SECONDS [--program P] [--server-log FILE]
//
//   SENDER  --midi-to PORT       a JACK MIDI Note On into PORT (Notara's input)
//           --synth [DRIVER]     Notara's SynthOutput in this process (driver
//                                pulseaudio unless named)
//           --fluidsynth SIZE,N  FluidSynth directly, audio.period-size SIZE
//                                and audio.periods N (0,0: its defaults)
//           --click              no synthesizer: a click into a playback
//                                stream of the least latency the server gives
//           --rise               no sender: how long the note takes to rise
//                                over the threshold when FluidSynth renders
//                                it offline at the sink's rate; prints
//                                rise_ms frames
//           --font FILE          the sound font (default TimGM6mb)
//
// The sink's monitor is recorded all along, and the frame where the note
// starts is turned into the moment the sink played it (see pulse_recorder.h);
// the sender stamps the moment it sent the note on the same clock. Each trial
// then releases the note and waits for 300 ms of silence and a random 0-10
// ms, so notes reach the synthesizer at any point of its cycle. One line per
// trial goes to stderr; stdout gets one line:
//   median_ms min_ms max_ms trials_ok trials_lost
//
// With --hold a chord (C4 E4 G4 C5, with program P first, default 19, an
// organ, which holds its level) is held for SECONDS, and stdout gets:
//   underruns gaps gap_ms peak_dbfs
// underruns: the lines of FILE (the server's log at debug level) that report
// one during the hold; gaps: runs of digital silence in the recording.
#include "pulse_recorder.h"
#include "pulse_senders.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double QuietSeconds = 0.3;
constexpr double LostSeconds = 2.0;
constexpr double StuckSeconds = 10.0;
// The blocks within this much of a note's frame place it in time.
constexpr double ClockWindowSeconds = 0.5;
// A gap is at least this many frames of exact zeros; a sounding chord never
// has more than one or two in a row.
constexpr int GapFrames = 8;

[[noreturn]] void usage(const std::string& message)
{
    std::fprintf(stderr,
                 "pulse_key_to_sound: %s\nusage: pulse_key_to_sound (--midi-to PORT | --synth [DRIVER] | "
                 "--fluidsynth SIZE,PERIODS | --click) [--font FILE]\n"
                 "       [--trials N] [--warmup N] [--threshold-db DB] [--note N]\n"
                 "       [--hold SECONDS [--program P] [--server-log FILE]]\n",
                 message.c_str());
    std::exit(2);
}

using Clock = std::chrono::steady_clock;

template <typename Done>
bool waitFor(double seconds, Done done)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::uint8_t> notesOff(std::initializer_list<int> notes)
{
    std::vector<std::uint8_t> bytes;
    for (int note : notes)
        bytes.insert(bytes.end(), {0x80, static_cast<std::uint8_t>(note), 0x00});
    bytes.insert(bytes.end(), {0xB0, 0x7B, 0x00});
    return bytes;
}

double dbfs(float level)
{
    return 20.0 * std::log10(std::max(level, 1e-9f));
}

// The lines of the server's log written since offset that report an underrun
// ("Implicit underrun of 'stream'" from PulseAudio at debug level).
int underrunsSince(const std::string& log, std::streamoff offset)
{
    std::ifstream in(log);
    in.seekg(offset);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.find("underrun of '") != std::string::npos ? 1 : 0;
    return count;
}

std::streamoff sizeOf(const std::string& file)
{
    std::ifstream in(file, std::ios::ate);
    return in ? static_cast<std::streamoff>(in.tellg()) : 0;
}

int hold(PulseRecorder& recorder, NoteSender& sender, double seconds, int program, const std::string& log)
{
    const std::uint8_t change[] = {0xC0, static_cast<std::uint8_t>(program)};
    sender.send(change);
    const std::streamoff logStart = log.empty() ? 0 : sizeOf(log);
    const std::uint8_t chord[] = {0x90, 60, 100, 0x90, 64, 100, 0x90, 67, 100, 0x90, 72, 100};
    const std::int64_t from = recorder.frames();
    sender.send(chord);
    if (!waitFor(LostSeconds, [&] { return recorder.firstLoudFrom(from) >= 0; })) {
        std::fprintf(stderr, "pulse_key_to_sound: the chord gave no sound within %.0f s\n", LostSeconds);
        return 1;
    }
    const std::int64_t onset = recorder.firstLoudFrom(from);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const std::int64_t until = recorder.frames();
    const int underruns = log.empty() ? -1 : underrunsSince(log, logStart);
    sender.send(notesOff({60, 64, 67, 72}));
    // The attack's first frames may still be under the threshold's zeros.
    const auto [gaps, silent] = recorder.silentRuns(onset + recorder.rate() / 10, until, GapFrames);
    const float peak = recorder.peak(onset, until);
    std::fprintf(stderr, "%s", recorder.describeStreams().c_str());
    std::fprintf(stderr, "hold: %.1f s recorded, %d underruns in the server's log, %d gaps (%.1f ms), peak %.1f dBFS\n",
                 static_cast<double>(until - onset) / recorder.rate(), underruns, gaps,
                 1000.0 * static_cast<double>(silent) / recorder.rate(), dbfs(peak));
    std::printf("%d %d %.1f %.1f\n", underruns, gaps, 1000.0 * static_cast<double>(silent) / recorder.rate(), dbfs(peak));
    return 0;
}

struct Trial {
    std::int64_t sentAt = -1; // ns
    std::int64_t frame = -1;  // the first loud one, -1: lost
    float peak = 0.0f;
};

int trials(PulseRecorder& recorder, NoteSender& sender, int count, int warmups, int note)
{
    const auto rate = static_cast<double>(recorder.rate());
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<double> jitter(0.0, 0.010);
    const std::uint8_t on[] = {0x90, static_cast<std::uint8_t>(note), 0x7F};
    const std::vector<std::uint8_t> off = notesOff({note});
    std::vector<Trial> done;
    for (int trial = -warmups; trial < count; ++trial) {
        const auto quietNeeded = static_cast<std::int64_t>(QuietSeconds * rate);
        if (!waitFor(StuckSeconds, [&] { return recorder.quietFrames() >= quietNeeded; })) {
            std::fprintf(stderr, "pulse_key_to_sound: the sink did not fall silent within %.0f s\n", StuckSeconds);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(jitter(random)));
        Trial t;
        const std::int64_t from = recorder.frames();
        t.sentAt = sender.send(on);
        if (t.sentAt < 0) {
            std::fprintf(stderr, "pulse_key_to_sound: the sender did not send\n");
            return 1;
        }
        if (waitFor(LostSeconds, [&] { return recorder.firstLoudFrom(from) >= 0; })) {
            // Some of the note, for its peak, before it is released.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            t.frame = recorder.firstLoudFrom(from);
            t.peak = recorder.peak(t.frame, recorder.frames());
        }
        sender.send(off);
        done.push_back(t);
    }
    // The blocks after the last note, for its clock.
    std::this_thread::sleep_for(std::chrono::duration<double>(ClockWindowSeconds));
    std::fprintf(stderr, "%s", recorder.describeStreams().c_str());

    std::vector<double> latencies;
    int lost = 0;
    const auto window = static_cast<std::int64_t>(ClockWindowSeconds * rate);
    for (std::size_t i = 0; i < done.size(); ++i) {
        const Trial& t = done[i];
        const bool counted = static_cast<int>(i) >= warmups;
        const char* label = counted ? "trial" : "warm-up";
        const int number = counted ? static_cast<int>(i) - warmups + 1 : static_cast<int>(i) + 1;
        const std::int64_t played = t.frame < 0 ? -1 : recorder.playedAt(t.frame, window);
        if (played < 0) {
            std::fprintf(stderr, "%s %d: lost (no sound within %.0f s)\n", label, number, LostSeconds);
            lost += counted ? 1 : 0;
            continue;
        }
        const double ms = static_cast<double>(played - t.sentAt) / 1e6;
        std::fprintf(stderr, "%s %d: ms=%.2f frame=%lld peak_dbfs=%.1f\n", label, number, ms,
                     static_cast<long long>(t.frame), dbfs(t.peak));
        if (counted)
            latencies.push_back(ms);
    }
    if (latencies.empty()) {
        std::fprintf(stderr, "pulse_key_to_sound: every trial was lost\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    const std::size_t n = latencies.size();
    const double median = n % 2 ? latencies[n / 2] : (latencies[n / 2 - 1] + latencies[n / 2]) / 2.0;
    std::printf("%.2f %.2f %.2f %zu %d\n", median, latencies.front(), latencies.back(), n, lost);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    std::string midiTo;
    std::string synthDriver;
    bool synth = false;
    bool click = false;
    bool rise = false;
    int periodSize = -1;
    int periods = -1;
    std::string font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    int count = 20;
    int warmups = 1;
    double thresholdDb = -40.0;
    int note = 60;
    double holdSeconds = 0.0;
    int program = 19;
    std::string serverLog;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--click" || arg == "--rise") {
            (arg == "--click" ? click : rise) = true;
            continue;
        }
        if (arg == "--synth") {
            synth = true;
            if (i + 1 < argc && argv[i + 1][0] != '-')
                synthDriver = argv[++i];
            continue;
        }
        if (i + 1 >= argc)
            usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--midi-to")
            midiTo = value;
        else if (arg == "--fluidsynth") {
            if (std::sscanf(value.c_str(), "%d,%d", &periodSize, &periods) != 2 || periodSize < 0 || periods < 0)
                usage("--fluidsynth wants SIZE,PERIODS");
        } else if (arg == "--font")
            font = value;
        else if (arg == "--trials")
            count = std::atoi(value.c_str());
        else if (arg == "--warmup")
            warmups = std::atoi(value.c_str());
        else if (arg == "--threshold-db")
            thresholdDb = std::atof(value.c_str());
        else if (arg == "--note")
            note = std::atoi(value.c_str());
        else if (arg == "--hold")
            holdSeconds = std::atof(value.c_str());
        else if (arg == "--program")
            program = std::atoi(value.c_str());
        else if (arg == "--server-log")
            serverLog = value;
        else
            usage("unknown option " + arg);
    }
    if (static_cast<int>(!midiTo.empty()) + static_cast<int>(synth) + static_cast<int>(click) + static_cast<int>(rise)
            + static_cast<int>(periodSize >= 0)
        != 1)
        usage("name one sender");
    if (count < 1 || warmups < 0 || note < 0 || note > 127 || program < 0 || program > 127 || holdSeconds < 0)
        usage("--trials must be at least 1, --warmup and --hold not negative, --note and --program 0-127");
    if (click && holdSeconds > 0)
        usage("--hold needs a synthesizer");

    PulseRecorder recorder;
    std::string error;
    const auto threshold = static_cast<float>(std::pow(10.0, thresholdDb / 20.0));
    if (!recorder.start(threshold, error)) {
        std::fprintf(stderr, "pulse_key_to_sound: %s\n", error.c_str());
        return 1;
    }
    if (rise) {
        const long frames = riseFrames(font, recorder.rate(), note, threshold);
        if (frames < 0) {
            std::fprintf(stderr, "pulse_key_to_sound: no rise from %s\n", font.c_str());
            return 1;
        }
        std::printf("%.2f %ld\n", 1000.0 * static_cast<double>(frames) / recorder.rate(), frames);
        return 0;
    }
    std::unique_ptr<NoteSender> sender;
    if (!midiTo.empty())
        sender = makeJackSender(midiTo, error);
    else if (synth)
        sender = makeSynthSender(font, synthDriver.empty() ? "pulseaudio" : synthDriver, error);
    else if (click)
        sender = makeClickSender(recorder, error);
    else
        sender = makeFluidSender(font, periodSize, periods, error);
    if (sender == nullptr) {
        std::fprintf(stderr, "pulse_key_to_sound: %s\n", error.c_str());
        return 1;
    }
    // Let the streams settle on their latency before the first note.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::fprintf(stderr, "pulse_key_to_sound: sink %s at %u Hz; %s\n", recorder.sinkName().c_str(), recorder.rate(),
                 sender->describe().c_str());
    const int status = holdSeconds > 0 ? hold(recorder, *sender, holdSeconds, program, serverLog)
                                       : trials(recorder, *sender, count, warmups, note);
    std::fprintf(stderr, "pulse_key_to_sound: %s\n", sender->describe().c_str());
    return status;
}
