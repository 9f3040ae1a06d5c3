#include "midi/SynthOutput.h"

#include "midi/PresetsOnDemand.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <malloc.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace notara::midi {

namespace {

// Where Debian and the other big distributions put the font.
const char* const InstalledFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/soundfonts/TimGM6mb.sf2",
};

// Desktop sound servers first; raw ALSA would lock the card from them.
const char* const PreferredDrivers[] = {"pulseaudio", "pipewire", "jack", "alsa", "sdl2"};

// FluidSynth's own 64 frames make a pulse stream ask the server for 1.5 ms,
// which it cannot keep fed: hundreds of underruns a minute, each a click.
// 320 frames (7.3 ms at 44.1 kHz) are about the most that keeps a key within
// 10 ms of the server's own delay (bench/README.md, the pulse rows). The pulse
// and PipeWire drivers buffer a single period whatever the count (0 keeps
// FluidSynth's); ALSA buffers every period, so there three of 128 frames.
// JACK renders the server's period and ignores both.
struct DriverBuffer {
    const char* driver;
    int periodSize;
    int periods;
};
const DriverBuffer DriverBuffers[] = {
    {"pulseaudio", 320, 0},
    {"pipewire", 320, 0},
    {"alsa", 128, 3},
};

// FluidSynth logs every failed driver at length; keep the last complaint for
// the single line open() prints when nothing starts.
std::mutex logMutex;
std::string lastLogError;

void keepLog(int level, const char* message, void*)
{
    if (level > FLUID_ERR || message == nullptr)
        return;
    std::lock_guard lock(logMutex);
    lastLogError = message;
}

void quietJack(const char*)
{
}

// NOLINTNEXTLINE(cert-dcl50-cpp): alsa-lib's error handler type is C-variadic
void quietAlsa(const char*, int, const char*, int, const char*, ...)
{
}

void silenceLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, keepLog, nullptr);
        jack_set_error_function(quietJack);
        jack_set_info_function(quietJack);
        snd_lib_error_set_handler(quietAlsa);
    });
}

QString takeLastLogError()
{
    std::lock_guard lock(logMutex);
    QString text = QString::fromStdString(lastLogError);
    lastLogError.clear();
    return text;
}

void collectOption(void* data, const char*, const char* option)
{
    static_cast<QStringList*>(data)->append(QString::fromUtf8(option));
}

// FluidSynth's JACK driver lets libjack start a server of its own, which
// takes seconds to fail and could seize the sound card from everyone else.
// Only a server that already runs is used.
bool jackServerRunning()
{
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Notara probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

// The buffer for driver, or FluidSynth's defaults for a driver not listed.
void chooseBuffer(fluid_settings_t* settings, const QString& driver)
{
    int periodSize = 0;
    int periods = 0;
    fluid_settings_getint_default(settings, "audio.period-size", &periodSize);
    fluid_settings_getint_default(settings, "audio.periods", &periods);
    for (const DriverBuffer& buffer : DriverBuffers) {
        if (driver == QLatin1String(buffer.driver)) {
            periodSize = buffer.periodSize;
            periods = buffer.periods > 0 ? buffer.periods : periods;
        }
    }
    fluid_settings_setint(settings, "audio.period-size", periodSize);
    fluid_settings_setint(settings, "audio.periods", periods);
}

QStringList availableDrivers(fluid_settings_t* settings)
{
    QStringList drivers;
    fluid_settings_foreach_option(settings, "audio.driver", &drivers, collectOption);
    return drivers;
}

// FluidSynth makes every voice it may play when it starts, 10 KB each with
// its share of the queue to the rendering thread. A learner's piano sounds a
// few at a time, a sustained run some dozens: the synthesizer starts with
// InitialVoices and doubles them, up to FluidSynth's own MaxVoices, before a
// note could find them all busy, so no voice is ever taken from another. The
// queue keeps its first size: InitialVoices notes may start within one
// period of the audio (a few milliseconds), far more than hands play.
constexpr int InitialVoices = 64;
constexpr int MaxVoices = 256;
constexpr int VoiceHeadroom = 16;

void makeRoomForVoices(fluid_synth_t* synth)
{
    const int voices = fluid_synth_get_polyphony(synth);
    if (voices < MaxVoices && fluid_synth_get_active_voice_count(synth) > voices - VoiceHeadroom)
        fluid_synth_set_polyphony(synth, std::min(voices * 2, MaxVoices));
}

bool isDataByte(std::uint8_t byte)
{
    return byte < 0x80;
}

void play(fluid_synth_t* synth, PresetsOnDemand& presets, std::span<const std::uint8_t> message)
{
    if (message.empty())
        return;
    const std::uint8_t status = message[0];
    if (status == 0xF0) {
        // Only a whole message: a cut one could set anything. FluidSynth
        // wants the body without F0 and F7.
        if (message.size() < 2 || message.back() != 0xF7)
            return;
        const std::span<const std::uint8_t> body = message.subspan(1, message.size() - 2);
        if (!body.empty())
            fluid_synth_sysex(synth, reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()), nullptr, nullptr, nullptr, 0);
        return;
    }
    if (status == 0xFF) {
        fluid_synth_system_reset(synth);
        return;
    }
    if (status < 0x80 || status > 0xEF)
        return;

    const std::uint8_t kind = status & 0xF0;
    const std::size_t length = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
    if (message.size() < length)
        return;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isDataByte(message[i]))
            return;
    }
    const int channel = status & 0x0F;
    const int data1 = message[1];
    const int data2 = length > 2 ? message[2] : 0;
    switch (kind) {
    case 0x80:
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        if (data2 == 0) {
            fluid_synth_noteoff(synth, channel, data1);
        } else {
            fluid_synth_noteon(synth, channel, data1, data2);
            makeRoomForVoices(synth);
        }
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        // All-notes-off (123) and the other channel mode messages included.
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        presets.prepareProgram(synth, data1);
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        break;
    }
}

} // namespace

struct SynthOutput::Impl {
    Options options;

    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    QString driverName;
    bool sdlAudio = false;
    std::thread loader;

    // Guards the hand-over from "keep" to "play" when the font is in.
    mutable std::mutex mutex;
    std::condition_variable loaded;
    std::atomic<bool> ready{false};
    bool fontOk = false;
    PresetsOnDemand presets;
    std::deque<std::vector<std::uint8_t>> pending;

    bool startDriver(const QStringList& candidates);
    void release();
};

bool SynthOutput::Impl::startDriver(const QStringList& candidates)
{
    bool triedSdl = false;
    for (const QString& name : candidates) {
        if (name == QLatin1String("jack") && !jackServerRunning()) {
            keepLog(FLUID_ERR, "no JACK server is running", nullptr);
            continue;
        }
        // Since 2.3 FluidSynth leaves initialising SDL to the application.
        if (name == QLatin1String("sdl2") && !sdlAudio) {
            triedSdl = true;
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                keepLog(FLUID_ERR, SDL_GetError(), nullptr);
                continue;
            }
            sdlAudio = true;
        }
        fluid_settings_setstr(settings, "audio.driver", name.toUtf8().constData());
        chooseBuffer(settings, name);
        driver = new_fluid_audio_driver(settings, synth);
        if (driver != nullptr) {
            driverName = name;
            break;
        }
    }
    if (sdlAudio && driverName != QLatin1String("sdl2")) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio = false;
    }
    // SDL keeps its error text per thread and frees it only for threads of
    // its own; this one may be short-lived.
    if (triedSdl)
        SDL_TLSCleanup();
    return driver != nullptr;
}

void SynthOutput::Impl::release()
{
    // The driver first: nothing renders while the rest is torn down.
    if (driver != nullptr)
        delete_fluid_audio_driver(driver);
    driver = nullptr;
    if (loader.joinable())
        loader.join();
    if (synth != nullptr)
        delete_fluid_synth(synth);
    synth = nullptr;
    presets.forget();
    if (settings != nullptr)
        delete_fluid_settings(settings);
    settings = nullptr;
    if (sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio = false;
    driverName.clear();
    std::lock_guard lock(mutex);
    ready.store(false);
    fontOk = false;
    pending.clear();
}

SynthOutput::SynthOutput()
    : SynthOutput(Options{})
{
}

SynthOutput::SynthOutput(Options options)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
}

SynthOutput::~SynthOutput()
{
    d->release();
}

QString SynthOutput::findSoundFont()
{
    const QString chosen = qEnvironmentVariable("NOTARA_SOUNDFONT");
    if (!chosen.isEmpty())
        return chosen;
    for (const char* path : InstalledFonts) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

bool SynthOutput::open()
{
    if (d->synth != nullptr)
        return true;
    silenceLibraries();

    const QString font = d->options.soundFont.isEmpty() ? findSoundFont() : d->options.soundFont;
    const QByteArray fontPath = font.toLocal8Bit();
    if (font.isEmpty() || !fluid_is_soundfont(fontPath.constData())) {
        qWarning().noquote() << QStringLiteral("Notara: no usable sound font for the built-in synthesizer: %1")
                                    .arg(font.isEmpty() ? QStringLiteral("none installed") : font);
        return false;
    }

    d->settings = new_fluid_settings();
    fluid_settings_setint(d->settings, "audio.jack.autoconnect", 1);
    fluid_settings_setstr(d->settings, "audio.jack.id", "Notara");
    const QByteArray jackServer = qgetenv("JACK_DEFAULT_SERVER");
    if (!jackServer.isEmpty())
        fluid_settings_setstr(d->settings, "audio.jack.server", jackServer.constData());
    const QByteArray audioFile = qgetenv("NOTARA_AUDIO_FILE");
    fluid_settings_setstr(d->settings, "audio.file.name", audioFile.isEmpty() ? "/dev/null" : audioFile.constData());
    fluid_settings_setstr(d->settings, "audio.file.type", "raw");
    // Only the samples of the programs in use are read (a piano, and the
    // drums FluidSynth puts on channel 10): a few hundred kilobytes instead
    // of the whole font. Another program loads its samples when chosen.
    fluid_settings_setint(d->settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(d->settings, "synth.polyphony", InitialVoices);
    d->synth = new_fluid_synth(d->settings);
    if (d->synth == nullptr) {
        qWarning().noquote() << "Notara: the built-in synthesizer could not be created:" << takeLastLogError();
        d->release();
        return false;
    }
    PresetsOnDemand::addLoader(d->synth, d->settings);

    QString forced = d->options.audioDriver.isEmpty() ? qEnvironmentVariable("NOTARA_AUDIO_DRIVER") : d->options.audioDriver;
    QStringList candidates;
    const QStringList available = availableDrivers(d->settings);
    if (!forced.isEmpty()) {
        if (available.contains(forced))
            candidates << forced;
    } else {
        for (const char* name : PreferredDrivers) {
            if (available.contains(QString::fromLatin1(name)))
                candidates << QString::fromLatin1(name);
        }
    }
    takeLastLogError();
    if (!d->startDriver(candidates)) {
        QString reason = takeLastLogError();
        if (reason.isEmpty())
            reason = candidates.isEmpty() ? QStringLiteral("no such driver") : QStringLiteral("none started");
        qWarning().noquote() << QStringLiteral("Notara: no audio output for the built-in synthesizer (tried %1): %2")
                                    .arg(candidates.isEmpty() ? forced : candidates.join(QStringLiteral(", ")), reason);
        d->release();
        return false;
    }

    Impl* impl = d.get();
    d->loader = std::thread([impl, font] {
        if (impl->options.beforeFontLoad)
            impl->options.beforeFontLoad();
        const bool fontOk = impl->presets.load(impl->synth, font);
        // Loading leaves freed buffers in this thread's heap.
        malloc_trim(0);
        std::lock_guard lock(impl->mutex);
        impl->fontOk = fontOk;
        if (impl->fontOk) {
            for (const auto& message : impl->pending)
                play(impl->synth, impl->presets, message);
        }
        impl->pending.clear();
        impl->ready.store(true);
        impl->loaded.notify_all();
    });
    return true;
}

void SynthOutput::close()
{
    d->release();
}

bool SynthOutput::isOpen() const
{
    return d->synth != nullptr;
}

void SynthOutput::send(std::span<const std::uint8_t> message)
{
    if (d->synth == nullptr)
        throw std::runtime_error(QT_TRANSLATE_NOOP("notara::midi::MidiPort", "The MIDI output port is not open."));
    if (!d->ready.load()) {
        std::lock_guard lock(d->mutex);
        if (!d->ready.load()) {
            if (static_cast<int>(d->pending.size()) >= PendingLimit)
                d->pending.pop_front();
            d->pending.emplace_back(message.begin(), message.end());
            return;
        }
    }
    if (d->fontOk)
        play(d->synth, d->presets, message);
}

QString SynthOutput::audioDriver() const
{
    return d->driverName;
}

bool SynthOutput::waitForFont(std::chrono::milliseconds timeout)
{
    if (d->synth == nullptr)
        return false;
    std::unique_lock lock(d->mutex);
    d->loaded.wait_for(lock, timeout, [this] { return d->ready.load(); });
    return d->ready.load() && d->fontOk;
}

int SynthOutput::program(int channel) const
{
    if (d->synth == nullptr)
        return -1;
    int font = 0;
    int bank = 0;
    int preset = 0;
    if (fluid_synth_get_program(d->synth, channel, &font, &bank, &preset) != FLUID_OK)
        return -1;
    return preset;
}

int SynthOutput::activeVoices() const
{
    return d->synth == nullptr ? 0 : fluid_synth_get_active_voice_count(d->synth);
}

} // namespace notara::midi
