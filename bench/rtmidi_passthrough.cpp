// The latency baseline: the least a MIDI pass-through on RtMidi's JACK API can
// do, each message forwarded from the input callback straight to the output.
// It opens its ports the way Notara does (one RtMidiIn and one RtMidiOut
// client, the same ignored types), so the two differ only in what happens
// between receiving and sending.
//
//   rtmidi_passthrough [--name CLIENT] [--from SOURCE_PORT] [--to DEST_PORT]
//   rtmidi_passthrough --sink [--name CLIENT]
//
// Without --from/--to the ports are left unconnected for jack_connect. With
// --sink there is only an input port, which drops what it hears: a stand-in
// output device for Notara to choose by its name. Prints "ready" once the
// ports exist, then runs until SIGTERM or SIGINT.
#include <RtMidi.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <pthread.h>
#include <vector>

namespace {

void forward(double, std::vector<unsigned char>* message, void* user)
{
    if (user != nullptr && message != nullptr && !message->empty())
        static_cast<RtMidiOut*>(user)->sendMessage(message);
}

std::optional<unsigned> portNamed(RtMidi& midi, const std::string& name)
{
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i)
        if (midi.getPortName(i) == name)
            return i;
    return std::nullopt;
}

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "rtmidi_passthrough: %s\nusage: rtmidi_passthrough [--name CLIENT] [--from SOURCE_PORT] [--to DEST_PORT]\n",
                 message);
    std::exit(2);
}

} // namespace

int main(int argc, char* argv[])
{
    std::string client = "rtmidi_passthrough";
    std::string from;
    std::string to;
    bool sink = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sink") {
            sink = true;
            continue;
        }
        if (i + 1 >= argc)
            usage(("missing value after " + arg).c_str());
        if (arg == "--name")
            client = argv[++i];
        else if (arg == "--from")
            from = argv[++i];
        else if (arg == "--to")
            to = argv[++i];
        else
            usage(("unknown option " + arg).c_str());
    }

    // Blocked before JACK's threads start, so they inherit the mask and only
    // sigwait below takes the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        std::unique_ptr<RtMidiOut> out;
        if (!sink)
            out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, client);
        auto in = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, client);
        if (out && to.empty()) {
            out->openVirtualPort("MIDI out");
        } else if (out) {
            const std::optional<unsigned> n = portNamed(*out, to);
            if (!n)
                usage(("no JACK MIDI input port " + to).c_str());
            out->openPort(*n, "MIDI out");
        }
        in->ignoreTypes(false, true, true);
        in->setCallback(&forward, out.get());
        if (from.empty()) {
            in->openVirtualPort("MIDI in");
        } else {
            const std::optional<unsigned> n = portNamed(*in, from);
            if (!n)
                usage(("no JACK MIDI output port " + from).c_str());
            in->openPort(*n, "MIDI in");
        }
        std::printf("ready\n");
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        in->closePort();
        if (out)
            out->closePort();
    } catch (const RtMidiError& e) {
        std::fprintf(stderr, "rtmidi_passthrough: %s\n", e.getMessage().c_str());
        return 1;
    }
    return 0;
}
