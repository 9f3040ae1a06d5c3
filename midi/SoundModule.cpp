#include "midi/SoundModule.h"

#include "midi/SystemMidiBackend.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <dlfcn.h>
#include <exception>

namespace notara::midi {

ModuleMidiBackend::ModuleMidiBackend(QString directory)
    : m_directory(std::move(directory))
{
}

ModuleMidiBackend::~ModuleMidiBackend()
{
    finishPreparing();
    // The backend's code lives in the module: it goes first. The module stays
    // mapped, since the libraries under it may keep threads of their own
    // (JACK, the audio drivers) until the process ends.
    m_backend.reset();
}

void ModuleMidiBackend::prepare()
{
    if (MidiBackend* b = backend())
        b->prepare();
}

void ModuleMidiBackend::prepareInBackground(std::function<void()> done)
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

void ModuleMidiBackend::finishPreparing()
{
    if (m_preparation.joinable())
        m_preparation.join();
}

MidiBackend* ModuleMidiBackend::backend()
{
    finishPreparing();
    return load();
}

MidiBackend* ModuleMidiBackend::load()
{
    if (m_tried)
        return m_backend.get();
    m_tried = true;
    const QString besideExecutable = m_directory + QLatin1Char('/') + QLatin1String(kSoundModuleFile);
    // dlopen is called from this executable's own code, so a bare name
    // searches the executable's run path.
    const QByteArray file = !m_directory.isEmpty() && QFileInfo::exists(besideExecutable)
        ? QFile::encodeName(besideExecutable)
        : QByteArray(kSoundModuleFile);
    // Never closed: see the destructor.
    void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        m_loadError = QString::fromLocal8Bit(error ? error : "not found");
    } else if (auto* create = reinterpret_cast<MidiBackend* (*)()>(dlsym(handle, "notara_create_midi_backend"))) {
        try {
            m_backend.reset(create());
        } catch (const std::exception& e) {
            m_loadError = QString::fromLocal8Bit(e.what());
        }
    } else {
        m_loadError = QStringLiteral("%1 has no entry point").arg(QLatin1String(kSoundModuleFile));
    }
    if (!m_backend) {
        // Without it Notara still runs on the mouse, silent and with no MIDI
        // devices; one line says why.
        qWarning().noquote() << QStringLiteral("Notara: no sound or MIDI: %1").arg(m_loadError);
    }
    return m_backend.get();
}

QStringList ModuleMidiBackend::inputNames()
{
    MidiBackend* b = backend();
    return b ? b->inputNames() : QStringList();
}

QStringList ModuleMidiBackend::outputNames()
{
    MidiBackend* b = backend();
    return b ? b->outputNames() : QStringList();
}

QString ModuleMidiBackend::mapperName()
{
    MidiBackend* b = backend();
    return b ? b->mapperName() : SystemMidiBackend::defaultMapperName();
}

bool ModuleMidiBackend::openInput(int index, MessageHandler handler)
{
    MidiBackend* b = backend();
    return b && b->openInput(index, std::move(handler));
}

// Closing never loads the module: nothing can be open without it.
void ModuleMidiBackend::closeInput()
{
    finishPreparing();
    if (m_backend)
        m_backend->closeInput();
}

bool ModuleMidiBackend::openOutput(int index)
{
    MidiBackend* b = backend();
    return b && b->openOutput(index);
}

void ModuleMidiBackend::closeOutput()
{
    finishPreparing();
    if (m_backend)
        m_backend->closeOutput();
}

void ModuleMidiBackend::sendOutput(std::span<const std::uint8_t> message)
{
    if (MidiBackend* b = backend())
        b->sendOutput(message);
}

} // namespace notara::midi
