#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

namespace notara::midi {

// The MIDI service the ports stand on. Devices are identified by their index
// in the current lists. Errors are thrown as std::runtime_error carrying the
// service's own text; the ports turn them into their typed errors.
class MidiBackend {
public:
    using MessageHandler = std::function<void(std::span<const std::uint8_t> message, double seconds)>;

    virtual ~MidiBackend() = default;

    // The slow first steps (loading the drivers, joining the MIDI service,
    // starting the built-in synthesizer), so the calls after it are quick.
    virtual void prepare() {}
    // The same on a thread of its own, so the window keeps painting; done
    // runs on that thread when they are over. Every other call, and
    // finishPreparing, waits for them first.
    virtual void prepareInBackground(std::function<void()> done)
    {
        prepare();
        done();
    }
    virtual void finishPreparing() {}
    // True while prepareInBackground's thread runs: any other call would
    // wait for it.
    virtual bool preparing() const { return false; }

    virtual QStringList inputNames() = 0;
    // Output devices; the default mapper is not among them.
    virtual QStringList outputNames() = 0;
    virtual QString mapperName() = 0;

    // The handler runs on the driver's own thread. Returns false when the
    // device cannot be opened.
    virtual bool openInput(int index, MessageHandler handler) = 0;
    virtual void closeInput() = 0;

    // index -1 is the default mapper. Returns false when it cannot be opened.
    virtual bool openOutput(int index) = 0;
    virtual void closeOutput() = 0;
    virtual void sendOutput(std::span<const std::uint8_t> message) = 0;
};

} // namespace notara::midi
