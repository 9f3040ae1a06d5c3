// What pulse_key_to_sound plays its notes through. Each sender takes MIDI
// messages and answers the CLOCK_MONOTONIC nanoseconds (monotonicNs()) at
// which they left for the synthesizer, the moment the latency is counted from.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class PulseRecorder;

class NoteSender {
public:
    virtual ~NoteSender() = default;
    // Sends the messages together; the time they were sent, or -1 when they
    // could not be.
    virtual std::int64_t send(std::span<const std::uint8_t> messages) = 0;
    // What the sender runs, for the log: its driver and buffer.
    virtual std::string describe() = 0;
};

// A JACK MIDI client that writes the messages at frame 0 of a cycle into
// port; the time is taken in that cycle's callback.
std::unique_ptr<NoteSender> makeJackSender(const std::string& port, std::string& error);
// Notara's own synthesizer (SynthOutput) with the given audio driver.
std::unique_ptr<NoteSender> makeSynthSender(const std::string& font, const std::string& driver, std::string& error);
// FluidSynth driven directly, with the same synthesis settings as Notara's and
// the given buffer (0 keeps FluidSynth's default).
std::unique_ptr<NoteSender> makeFluidSender(const std::string& font, int periodSize, int periods, std::string& error);
// No synthesizer: a Note On writes a click straight into a playback stream
// of the lowest latency the server gives, so the figure is the server's own.
std::unique_ptr<NoteSender> makeClickSender(PulseRecorder& recorder, std::string& error);

// Frames from a Note On to the first sample above threshold when FluidSynth,
// with Notara's synthesis settings, renders offline at rate: the sound's own
// rise, which no buffer adds to. -1 when the font does not load or the note
// stays quiet for a second.
long riseFrames(const std::string& font, unsigned rate, int note, float threshold);
