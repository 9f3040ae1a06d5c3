#pragma once

#include <QByteArray>

#include <cstdint>

namespace notara::midi {

// One message from a MIDI input. Sysex holds the bytes of system-exclusive
// input only; its status is then 0xF0 and both data bytes 0.
struct MidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint32_t time = 0;
    QByteArray sysex;
};

} // namespace notara::midi
