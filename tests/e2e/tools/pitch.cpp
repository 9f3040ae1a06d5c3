// pitch FILE.wav: prints the fundamental frequency and the level of the
// loudest second of a WAV recording, as one line of key=value pairs:
//   frequency_hz=261.63 peak_dbfs=-9.8 rms_dbfs=-21.4 window_start_s=0.52 ...
// Reads 16/24/32-bit integer PCM and 32-bit float, any channel count, the
// plain and the extensible header, through libsndfile. Exit status 0 when a pitch was found,
// 2 when the recording holds no pitched sound, 1 on unreadable input.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double MinFrequency = 50.0;
constexpr double MaxFrequency = 2000.0;
constexpr double WindowSeconds = 1.0;

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<double> mono; // -1..1, channels averaged
    double peak = 0.0;        // over every channel of the whole file
};

// The encodings a recording of the synthesizer comes in; libsndfile reads
// more, but this tool was never meant to judge those.
bool isSupportedEncoding(int encoding)
{
    return encoding == SF_FORMAT_PCM_16 || encoding == SF_FORMAT_PCM_24 || encoding == SF_FORMAT_PCM_32
        || encoding == SF_FORMAT_FLOAT;
}

// As the file's header names it: WAVE format tag and bits per sample.
std::string describeEncoding(int encoding)
{
    struct Known {
        int encoding;
        int tag;
        int bits;
    };
    static constexpr Known Table[] = {
        {SF_FORMAT_PCM_U8, 1, 8}, {SF_FORMAT_PCM_16, 1, 16}, {SF_FORMAT_PCM_24, 1, 24},
        {SF_FORMAT_PCM_32, 1, 32}, {SF_FORMAT_FLOAT, 3, 32},  {SF_FORMAT_DOUBLE, 3, 64},
    };
    for (const Known& k : Table) {
        if (k.encoding == encoding)
            return "format " + std::to_string(k.tag) + " with " + std::to_string(k.bits) + " bits";
    }
    SF_FORMAT_INFO info {};
    info.format = encoding;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name != nullptr)
        return info.name;
    return "encoding " + std::to_string(encoding);
}

std::optional<Wav> readWav(const char* path, std::string& error)
{
    SF_INFO info {};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path, SFM_READ, &info), sf_close);
    if (!file) {
        switch (sf_error(nullptr)) {
        case SF_ERR_SYSTEM:
            error = "cannot open the file";
            break;
        case SF_ERR_UNRECOGNISED_FORMAT:
            error = "not a RIFF WAVE file";
            break;
        default:
            error = sf_strerror(nullptr);
        }
        return std::nullopt;
    }
    const int container = info.format & SF_FORMAT_TYPEMASK;
    const int encoding = info.format & SF_FORMAT_SUBMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    if (!isSupportedEncoding(encoding) || info.channels < 1 || info.samplerate < 8000) {
        error = "unsupported " + describeEncoding(encoding);
        return std::nullopt;
    }
    // Integers scaled to -1..1 by libsndfile, floats as they are. A file its
    // writer never closed (sizes still 8 and 0) is read to its end.
    std::vector<double> samples(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t frames = sf_readf_double(file.get(), samples.data(), info.frames);
    Wav wav;
    wav.channels = info.channels;
    wav.rate = info.samplerate;
    const auto channels = static_cast<std::size_t>(info.channels);
    wav.mono.resize(static_cast<std::size_t>(std::max<sf_count_t>(frames, 0)));
    for (std::size_t i = 0; i < wav.mono.size(); ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            const double v = samples[i * channels + c];
            wav.peak = std::max(wav.peak, std::fabs(v));
            sum += v;
        }
        wav.mono[i] = sum / info.channels;
    }
    return wav;
}

double decibels(double amplitude)
{
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -999.0;
}

// The period by YIN's cumulative mean normalised difference, refined by a
// parabola through the dip: a coarse value that does not jump to a partial.
std::optional<double> yinFrequency(const std::vector<double>& x, int rate)
{
    const int minLag = static_cast<int>(rate / MaxFrequency);
    const int maxLag = static_cast<int>(rate / MinFrequency) + 2;
    const int n = static_cast<int>(x.size()) - maxLag;
    if (n < maxLag)
        return std::nullopt;
    std::vector<double> d(maxLag + 1, 0.0);
    for (int lag = 1; lag <= maxLag; ++lag) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double diff = x[i] - x[i + lag];
            sum += diff * diff;
        }
        d[lag] = sum;
    }
    std::vector<double> cmnd(maxLag + 1, 1.0);
    double running = 0.0;
    for (int lag = 1; lag <= maxLag; ++lag) {
        running += d[lag];
        cmnd[lag] = running > 0.0 ? d[lag] * lag / running : 1.0;
    }
    int best = -1;
    for (int lag = std::max(minLag, 2); lag < maxLag; ++lag) {
        if (cmnd[lag] < 0.15) {
            while (lag + 1 < maxLag && cmnd[lag + 1] < cmnd[lag])
                ++lag;
            best = lag;
            break;
        }
    }
    if (best < 0) {
        // No clear dip: the deepest one, if it is a dip at all.
        best = static_cast<int>(std::min_element(cmnd.begin() + std::max(minLag, 2), cmnd.begin() + maxLag) - cmnd.begin());
        if (cmnd[best] > 0.5)
            return std::nullopt;
    }
    const double a = cmnd[best - 1];
    const double b = cmnd[best];
    const double c = cmnd[best + 1];
    const double denom = a - 2 * b + c;
    const double shift = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return rate / (best + std::clamp(shift, -0.5, 0.5));
}

// Power at one frequency of the Hann-windowed signal (Goertzel).
double powerAt(const std::vector<double>& windowed, int rate, double frequency)
{
    const double w = 2.0 * std::numbers::pi * frequency / rate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (double v : windowed) {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

struct Peak {
    double frequency = 0.0;
    double power = 0.0;
    bool interior = false; // a true maximum, not the edge of the range
};

// The strongest frequency between low and high, in steps of 0.05 Hz.
Peak finePeak(const std::vector<double>& windowed, int rate, double low, double high)
{
    constexpr double Step = 0.05;
    Peak peak;
    const int steps = static_cast<int>((high - low) / Step);
    int bestIndex = 0;
    for (int i = 0; i <= steps; ++i) {
        const double f = low + i * Step;
        const double p = powerAt(windowed, rate, f);
        if (p > peak.power) {
            peak = {f, p, false};
            bestIndex = i;
        }
    }
    peak.interior = bestIndex > 0 && bestIndex < steps;
    return peak;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: %s FILE.wav\n", argv[0]);
        return 1;
    }
    std::string error;
    const std::optional<Wav> wav = readWav(argv[1], error);
    if (!wav) {
        (void)std::fprintf(stderr, "pitch: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::vector<double>& x = wav->mono;
    const std::size_t length = static_cast<std::size_t>(WindowSeconds * wav->rate);
    if (x.size() < length) {
        (void)std::fprintf(stderr, "pitch: %s: shorter than %.1f s\n", argv[1], WindowSeconds);
        return 1;
    }

    // The loudest second (a longer window resolves the pitch more finely), looked for in 10 ms steps.
    const std::size_t hop = static_cast<std::size_t>(wav->rate / 100);
    std::vector<double> prefix(x.size() + 1, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        prefix[i + 1] = prefix[i] + x[i] * x[i];
    std::size_t start = 0;
    double bestEnergy = -1.0;
    for (std::size_t s = 0; s + length <= x.size(); s += hop) {
        const double energy = prefix[s + length] - prefix[s];
        if (energy > bestEnergy) {
            bestEnergy = energy;
            start = s;
        }
    }
    const std::vector<double> window(x.begin() + static_cast<std::ptrdiff_t>(start),
                                     x.begin() + static_cast<std::ptrdiff_t>(start + length));
    double windowPeak = 0.0;
    for (double v : window)
        windowPeak = std::max(windowPeak, std::fabs(v));
    const double rms = std::sqrt(bestEnergy / static_cast<double>(length));

    std::printf("rate=%d channels=%d seconds=%.3f window_start_s=%.3f peak_dbfs=%.1f window_peak_dbfs=%.1f "
                "rms_dbfs=%.1f ",
                wav->rate, wav->channels, static_cast<double>(x.size()) / wav->rate,
                static_cast<double>(start) / wav->rate, decibels(wav->peak), decibels(windowPeak), decibels(rms));

    const std::optional<double> coarse = rms > 1e-6 ? yinFrequency(window, wav->rate) : std::nullopt;
    if (!coarse) {
        std::printf("frequency_hz=none\n");
        return 2;
    }
    std::vector<double> windowed(window.size());
    const auto span = static_cast<double>(window.size() - 1);
    for (std::size_t i = 0; i < window.size(); ++i)
        windowed[i] = window[i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / span));

    // The spectral peak near the coarse value is far more precise; it is kept
    // only when it is a real maximum there (a weak fundamental may have none).
    const Peak fine = finePeak(windowed, wav->rate, *coarse * 0.97, *coarse * 1.03);
    const double frequency = fine.interior ? fine.frequency : *coarse;
    std::printf("coarse_hz=%.2f frequency_hz=%.2f\n", *coarse, frequency);
    return 0;
}
