#pragma once

#include "midi/MidiBackend.h"

#include <memory>
#include <string>

namespace notara::midi {

// The system's MIDI devices through RtMidi: the ALSA sequencer when there is
// one, else JACK. NOTARA_MIDI_API=alsa or jack forces one of them. Notara's
// own ports are never listed, so its output cannot be wired to its own input.
// Without any MIDI service the lists are empty and opening fails; a JACK
// server started later is found at the next listing.
class RtMidiBackend final : public MidiBackend {
public:
    explicit RtMidiBackend(std::string clientName = "Notara");
    ~RtMidiBackend() override;
    RtMidiBackend(const RtMidiBackend&) = delete;
    RtMidiBackend& operator=(const RtMidiBackend&) = delete;

    // Opens the clients of the MIDI service (three JACK clients take tens of
    // milliseconds).
    void prepare() override;

    QStringList inputNames() override;
    QStringList outputNames() override;
    // Without a mapper of its own, the default is the first output device.
    QString mapperName() override;

    // The handler gets the seconds since the input was opened; it is never
    // called once closeInput has returned, even when closing failed.
    bool openInput(int index, MessageHandler handler) override;
    void closeInput() override;

    bool openOutput(int index) override;
    void closeOutput() override;
    void sendOutput(std::span<const std::uint8_t> message) override;

    // "alsa", "jack", or empty while no MIDI service answers.
    QString apiName();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace notara::midi
