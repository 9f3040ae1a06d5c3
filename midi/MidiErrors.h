#pragma once

#include "core/Error.h"

namespace notara::midi {

// The errors of the port layer, with the texts the MIDI system would give.
class MidiInputError : public Error {
public:
    using Error::Error;
};

class MidiOutputError : public Error {
public:
    using Error::Error;
};

} // namespace notara::midi
