#pragma once

#include "midi/MidiBackend.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace notara::testing {

// A MIDI service under the test's control: device names, open results and
// failures are plain fields; every sent message is recorded as bytes; incoming
// messages are handed to the port's handler from a separate thread, as a
// driver would.
class FakeMidiBackend : public midi::MidiBackend {
public:
    using Bytes = std::vector<std::uint8_t>;

    QStringList inputs;
    QStringList outputs;
    QString mapper = QStringLiteral("Fake Mapper");

    bool inputOpens = true;
    bool outputOpens = true;
    // Opening throws instead of returning false.
    bool openThrows = false;
    // A non-empty text makes the close throw it.
    QString closeInputError;
    QString closeOutputError;
    bool sendThrows = false;
    QString sendError = QStringLiteral("The device was removed.");
    // A driver that keeps calling the handler after the input was closed.
    bool keepHandlerAfterClose = false;

    std::vector<Bytes> sent;
    int openedInput = -2;  // index of the last successful openInput
    int openedOutput = -2; // index of the last successful openOutput
    bool inputOpen = false;
    bool outputOpen = false;
    int closeInputCalls = 0;
    int closeOutputCalls = 0;
    int openOutputCalls = 0;
    int listingCalls = 0; // inputNames and outputNames
    int prepareCalls = 0;
    // As while a background preparation runs.
    bool preparingNow = false;

    void prepare() override { ++prepareCalls; }
    bool preparing() const override { return preparingNow; }

    QStringList inputNames() override
    {
        ++listingCalls;
        return inputs;
    }
    QStringList outputNames() override
    {
        ++listingCalls;
        return outputs;
    }
    QString mapperName() override { return mapper; }

    bool openInput(int index, MessageHandler handler) override
    {
        if (openThrows)
            throw std::runtime_error("The input device cannot be opened.");
        if (!inputOpens)
            return false;
        std::lock_guard lock(m_handlerMutex);
        m_handler = std::move(handler);
        openedInput = index;
        inputOpen = true;
        return true;
    }

    void closeInput() override
    {
        ++closeInputCalls;
        if (!closeInputError.isEmpty())
            throw std::runtime_error(closeInputError.toStdString());
        std::lock_guard lock(m_handlerMutex);
        if (!keepHandlerAfterClose)
            m_handler = nullptr;
        inputOpen = false;
    }

    bool openOutput(int index) override
    {
        ++openOutputCalls;
        if (openThrows)
            throw std::runtime_error("The output device cannot be opened.");
        if (!outputOpens)
            return false;
        openedOutput = index;
        outputOpen = true;
        return true;
    }

    void closeOutput() override
    {
        ++closeOutputCalls;
        if (!closeOutputError.isEmpty())
            throw std::runtime_error(closeOutputError.toStdString());
        outputOpen = false;
    }

    void sendOutput(std::span<const std::uint8_t> message) override
    {
        if (sendThrows)
            throw std::runtime_error(sendError.toStdString());
        sent.emplace_back(message.begin(), message.end());
    }

    // Calls the handler once per message on a new thread and returns when that
    // thread has finished; without a handler nothing happens.
    void injectFromDriverThread(const std::vector<Bytes>& messages, double seconds = 0.0)
    {
        std::thread driver([this, &messages, seconds] {
            std::lock_guard lock(m_handlerMutex);
            if (!m_handler)
                return;
            for (const Bytes& message : messages)
                m_handler(std::span(message.data(), message.size()), seconds);
        });
        driver.join();
    }

    void injectFromDriverThread(const Bytes& message) { injectFromDriverThread(std::vector<Bytes>{message}); }

    bool hasHandler()
    {
        std::lock_guard lock(m_handlerMutex);
        return static_cast<bool>(m_handler);
    }

private:
    std::mutex m_handlerMutex;
    MessageHandler m_handler;
};

} // namespace notara::testing
