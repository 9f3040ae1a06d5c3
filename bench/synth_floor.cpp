// The floor of the key-to-sound row: FluidSynth driven directly, with the
// synthesis settings Notara's built-in synthesizer uses (its defaults, plus
// dynamic sample loading) and the same sound font, its MIDI read by
// FluidSynth's own JACK MIDI driver and handed straight to the synthesizer.
//
//   synth_floor [SOUND_FONT]   (default /usr/share/sounds/sf2/TimGM6mb.sf2)
//
// Both drivers join one JACK client "synth_floor" on $JACK_DEFAULT_SERVER,
// left unconnected. Once the font is in, stderr gets one "port NAME TYPE
// DIRECTION" line per port of that client, then "ready"; it runs until
// SIGTERM or SIGINT.
#include <fluidsynth.h>
#include <jack/jack.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace {

// The client's ports, from a short-lived client of our own: FluidSynth does
// not say what it registered.
void listPorts(const char* server)
{
    jack_status_t status{};
    jack_client_t* probe = server != nullptr
        ? jack_client_open("synth_floor_probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, server)
        : jack_client_open("synth_floor_probe", JackNoStartServer, &status);
    if (probe == nullptr)
        return;
    std::fprintf(stderr, "synth_floor: JACK at %u Hz, period %u frames\n", jack_get_sample_rate(probe),
                 jack_get_buffer_size(probe));
    const char** names = jack_get_ports(probe, "^synth_floor[^:]*:", nullptr, 0);
    for (const char** name = names; name != nullptr && *name != nullptr; ++name) {
        if (jack_port_t* port = jack_port_by_name(probe, *name)) {
            std::fprintf(stderr, "port %s %s %s\n", *name, jack_port_type(port),
                         (jack_port_flags(port) & JackPortIsInput) != 0 ? "input" : "output");
        }
    }
    jack_free(names);
    jack_client_close(probe);
}

} // namespace

int main(int argc, char* argv[])
{
    const char* font = argc > 1 ? argv[1] : "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const char* server = std::getenv("JACK_DEFAULT_SERVER");

    // Blocked before the drivers' threads start, so they inherit the mask and
    // only sigwait below takes the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    fluid_settings_t* settings = new_fluid_settings();
    // As Notara sets them, but for autoconnect: its ports go to system:playback,
    // which the dummy driver has; the connection changes no timing.
    fluid_settings_setint(settings, "audio.jack.autoconnect", 0);
    fluid_settings_setstr(settings, "audio.jack.id", "synth_floor");
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setstr(settings, "audio.driver", "jack");
    fluid_settings_setstr(settings, "midi.driver", "jack");
    fluid_settings_setstr(settings, "midi.jack.id", "synth_floor");
    if (server != nullptr && *server != '\0') {
        fluid_settings_setstr(settings, "audio.jack.server", server);
        fluid_settings_setstr(settings, "midi.jack.server", server);
    } else {
        server = nullptr;
    }

    int status = 1;
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_audio_driver_t* audio = nullptr;
    fluid_midi_driver_t* midi = nullptr;
    if (synth == nullptr) {
        std::fprintf(stderr, "synth_floor: no synthesizer\n");
    } else if (fluid_synth_sfload(synth, font, 1) == FLUID_FAILED) {
        std::fprintf(stderr, "synth_floor: cannot load %s\n", font);
    } else if ((audio = new_fluid_audio_driver(settings, synth)) == nullptr) {
        std::fprintf(stderr, "synth_floor: FluidSynth's JACK audio driver did not start\n");
    } else if ((midi = new_fluid_midi_driver(settings, fluid_synth_handle_midi_event, synth)) == nullptr) {
        std::fprintf(stderr, "synth_floor: FluidSynth's JACK MIDI driver did not start\n");
    } else {
        // The JACK driver has set the synthesizer to the server's rate.
        int reverb = 0;
        int chorus = 0;
        fluid_settings_getint(settings, "synth.reverb.active", &reverb);
        fluid_settings_getint(settings, "synth.chorus.active", &chorus);
        std::fprintf(stderr, "synth_floor: %s, gain %.2f, reverb %s, chorus %s, polyphony %d\n", font,
                     static_cast<double>(fluid_synth_get_gain(synth)), reverb ? "on" : "off", chorus ? "on" : "off",
                     fluid_synth_get_polyphony(synth));
        listPorts(server);
        std::fprintf(stderr, "ready\n");
        int signal = 0;
        sigwait(&stopSignals, &signal);
        status = 0;
    }
    if (midi != nullptr)
        delete_fluid_midi_driver(midi);
    if (audio != nullptr)
        delete_fluid_audio_driver(audio);
    if (synth != nullptr)
        delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return status;
}
