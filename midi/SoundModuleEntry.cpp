// The entry point of libnotara-sound.so.
#include "midi/SoundModule.h"
#include "midi/SystemMidiBackend.h"

extern "C" __attribute__((visibility("default"))) notara::midi::MidiBackend* notara_create_midi_backend()
{
    return new notara::midi::SystemMidiBackend();
}
