#include "midi/SoundModule.h"

#include "core/ModuleLoader.h"
#include "midi/SystemMidiBackend.h"

#include <QtDebug>
#include <exception>

namespace notara::midi {

SoundModule::SoundModule(QStringList folders)
    : m_folders(std::move(folders))
{
}

SoundModule::~SoundModule()
{
    finishPreparing();
    // The backend's code lives in the module: it goes first. The module stays
    // mapped, since the libraries under it may keep threads of their own
    // (JACK, the audio drivers) until the process ends.
    m_backend.reset();
}

void SoundModule::prepare()
{
    if (MidiBackend* b = backend())
        b->prepare();
}

void SoundModule::prepareInBackground(std::function<void()> done)
{
    finishPreparing();
    m_preparing.store(true);
    m_preparation = std::thread([this, done = std::move(done)] {
        try {
            if (MidiBackend* b = load())
                b->prepare();
        } catch (const std::exception& e) {
            // The window's own calls meet the fault again and report it.
            qWarning().noquote() << "Notara: preparing sound and MIDI:" << QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        m_preparing.store(false);
        try {
            done();
        } catch (...) {
        }
    });
}

void SoundModule::finishPreparing()
{
    if (m_preparation.joinable())
        m_preparation.join();
}

MidiBackend* SoundModule::backend()
{
    finishPreparing();
    return load();
}

MidiBackend* SoundModule::load()
{
    if (m_tried)
        return m_backend.get();
    m_tried = true;
    using CreateBackend = MidiBackend* (*)();
    const auto create = reinterpret_cast<CreateBackend>(
        loadModuleEntry(m_folders, QLatin1String(SoundModuleFile), "notara_create_midi_backend", &m_loadError));
    if (create != nullptr) {
        try {
            m_backend.reset(create());
        } catch (const std::exception& e) {
            m_loadError = QString::fromLocal8Bit(e.what());
        }
    }
    if (!m_backend) {
        // Without it Notara still runs on the mouse, silent and with no MIDI
        // devices; one line says why.
        qWarning().noquote() << QStringLiteral("Notara: no sound or MIDI: %1").arg(m_loadError);
    }
    return m_backend.get();
}

QStringList SoundModule::inputNames()
{
    MidiBackend* b = backend();
    return b ? b->inputNames() : QStringList();
}

QStringList SoundModule::outputNames()
{
    MidiBackend* b = backend();
    return b ? b->outputNames() : QStringList();
}

QString SoundModule::mapperName()
{
    MidiBackend* b = backend();
    return b ? b->mapperName() : SystemMidiBackend::defaultMapperName();
}

bool SoundModule::openInput(int index, MessageHandler handler)
{
    MidiBackend* b = backend();
    return b && b->openInput(index, std::move(handler));
}

// Closing never loads the module: nothing can be open without it.
void SoundModule::closeInput()
{
    finishPreparing();
    if (m_backend)
        m_backend->closeInput();
}

bool SoundModule::openOutput(int index)
{
    MidiBackend* b = backend();
    return b && b->openOutput(index);
}

void SoundModule::closeOutput()
{
    finishPreparing();
    if (m_backend)
        m_backend->closeOutput();
}

void SoundModule::sendOutput(std::span<const std::uint8_t> message)
{
    if (MidiBackend* b = backend())
        b->sendOutput(message);
}

} // namespace notara::midi
