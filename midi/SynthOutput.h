#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace notara::midi {

// The built-in General MIDI synthesizer (FluidSynth), so a machine without
// any MIDI device still sounds.
//
// Sound font: NOTARA_SOUNDFONT when set, else the installed TimGM6mb.
// Audio: NOTARA_AUDIO_DRIVER when set (jack, file, pulseaudio, ...), else the
// first of the usual desktop drivers that starts. On JACK the client is
// "Notara", connected to the speakers, on the server JACK_DEFAULT_SERVER
// names. The file driver writes raw 16-bit stereo to NOTARA_AUDIO_FILE, or
// nowhere.
//
// The font loads on a thread of its own after open() returns. Messages sent
// before it is ready are kept, the latest PendingLimit of them, and played in
// order the moment it is: a key pressed in that first tenth of a second
// sounds a little late rather than not at all.
class SynthOutput {
public:
    static constexpr int PendingLimit = 256;

    struct Options {
        QString soundFont;   // empty: as described above
        QString audioDriver; // empty: as described above
        // Runs on the loading thread before the font is read.
        std::function<void()> beforeFontLoad;
    };

    SynthOutput();
    explicit SynthOutput(Options options);
    virtual ~SynthOutput();
    SynthOutput(const SynthOutput&) = delete;
    SynthOutput& operator=(const SynthOutput&) = delete;

    // False, with one line on stderr, when no sound font or no audio
    // driver can be had.
    virtual bool open();
    virtual void close();
    virtual bool isOpen() const;
    // Plays one MIDI message; bytes that mean nothing to a synthesizer are
    // ignored. Throws std::runtime_error while closed.
    virtual void send(std::span<const std::uint8_t> message);

    // The driver that started, while open.
    QString audioDriver() const;
    // True once the font has loaded; false at the timeout, or when it failed.
    bool waitForFont(std::chrono::milliseconds timeout);
    // The program on a channel, or -1 while closed.
    int program(int channel) const;
    int activeVoices() const;

    // The font open() would use; empty when none is installed.
    static QString findSoundFont();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace notara::midi
