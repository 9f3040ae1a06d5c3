#pragma once

#include "midi/MidiBackend.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

namespace notara::midi {

// The system's MIDI devices and the built-in synthesizer live in a module of
// their own: RtMidi, JACK and FluidSynth bring some fifty shared libraries
// with them, and loading those before the window shows would slow its first
// paint. The module is loaded on the first call, or by prepareInBackground,
// which the window calls after its first paint.
class SoundModule final : public MidiBackend {
public:
    // The module is loaded from the first of these folders that holds it;
    // from where the system keeps its libraries when none does.
    explicit SoundModule(QStringList folders);
    ~SoundModule() override;

    void prepare() override;
    void prepareInBackground(std::function<void()> done) override;
    void finishPreparing() override;
    bool preparing() const override { return m_preparing.load(); }

    QStringList inputNames() override;
    QStringList outputNames() override;
    QString mapperName() override;

    bool openInput(int index, MessageHandler handler) override;
    void closeInput() override;

    bool openOutput(int index) override;
    void closeOutput() override;
    void sendOutput(std::span<const std::uint8_t> message) override;

    // Empty while the module is loaded or not yet asked for.
    QString loadError() const { return m_loadError; }

private:
    // The backend once any preparation is over; null without the module.
    MidiBackend* backend();
    MidiBackend* load();

    QStringList m_folders;
    std::unique_ptr<MidiBackend> m_backend;
    bool m_tried = false;
    QString m_loadError;
    std::thread m_preparation;
    std::atomic<bool> m_preparing{false};
};

} // namespace notara::midi

// The module's one entry point.
extern "C" notara::midi::MidiBackend* notara_create_midi_backend();
inline constexpr const char* SoundModuleFile = "libnotara-sound.so";
