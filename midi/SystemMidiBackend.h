#pragma once

#include "midi/MidiBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace notara::midi {

class SynthOutput;

// What Notara plays through: the inputs are the system's MIDI inputs; output
// device 0 is the built-in synthesizer, followed by the system's MIDI
// outputs. The default mapper plays through the built-in synthesizer too, so
// a fresh machine sounds with nothing else installed.
class SystemMidiBackend final : public MidiBackend {
public:
    static QString synthName() { return QStringLiteral("Notara GM Synth"); }
    static QString defaultMapperName() { return QStringLiteral("MIDI Mapper"); }

    SystemMidiBackend();
    SystemMidiBackend(std::unique_ptr<MidiBackend> devices, std::unique_ptr<SynthOutput> synth);
    ~SystemMidiBackend() override;

    // Joins the MIDI service and starts the synthesizer, which a fresh start
    // plays through; an output that turns out to be a device closes it again.
    void prepare() override;

    QStringList inputNames() override;
    QStringList outputNames() override;
    QString mapperName() override;

    bool openInput(int index, MessageHandler handler) override;
    void closeInput() override;

    bool openOutput(int index) override;
    void closeOutput() override;
    void sendOutput(std::span<const std::uint8_t> message) override;

private:
    enum class Target { None, Synth, Device };

    // The input hands on a long system-exclusive message in pieces; the
    // synthesizer gets it whole, or not at all when a piece is missing.
    void sendToSynth(std::span<const std::uint8_t> message);
    void dropSysex();

    std::unique_ptr<MidiBackend> m_devices;
    std::unique_ptr<SynthOutput> m_synth;
    Target m_output = Target::None;
    // What prepare() left for the first openOutput.
    enum class Prepared { Nothing, SynthOpen, SynthFailed };
    Prepared m_prepared = Prepared::Nothing;
    std::vector<std::uint8_t> m_sysex; // the pieces so far; empty: none being put together
};

} // namespace notara::midi
