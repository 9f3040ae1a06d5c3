#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <exception>

// What both ports share; not for use outside them.
namespace notara::midi::port {

// The first device a port would take before one is chosen; empty when the
// MIDI service has none or cannot be asked.
template <typename ListNames>
QString firstDeviceName(ListNames listNames)
{
    try {
        const QStringList names = listNames();
        if (!names.isEmpty())
            return names.front();
    } catch (...) {
        // No MIDI service: the name stays empty until a device is chosen.
    }
    return {};
}

// The ports' own texts and the backends' texts that they pass on share one
// translation context; a library's own words have no translation and stay.
inline QString translatedText(const char* text)
{
    return QCoreApplication::translate("notara::midi::MidiPort", text);
}

inline QString textOf(const std::exception& e)
{
    return translatedText(e.what());
}

} // namespace notara::midi::port
