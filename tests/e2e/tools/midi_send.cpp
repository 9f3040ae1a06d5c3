// A stand-in for a MIDI keyboard on a JACK server: one MIDI output port that
// sends what a test writes on stdin, one command a line, and answers "ok"
// after each so the test can keep in step:
//
//   90 3C 7F          one message, bytes in hex
//   sleep MS          pause
//   flood N MS [NN [C]]
//                     N messages over MS milliseconds, alternately a Note On
//                     9C NN 7F and an All Notes Off BC 7B 00 on channel C (0-15,
//                     default 0; NN defaults to 3C)
//   wait-connected [N] [MS]
//                     until the port has N (1) connections, at most MS (30000)
//   connections       the port's connection count
//   quit
//
//   midi_send [--client NAME] [--port NAME] [--connections N] [--timeout MS]
//
// With --stamp it sends nothing: it copies stdin to stdout with each line
// prefixed by the wall-clock time it arrived (seconds, microseconds), so a
// shell can time what another program prints against its own clock.
#include <RtMidi.h>
#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    std::string client = "USB Keys";
    std::string port = "out";
    int connections = 0;
    int timeoutMs = 30000;
    bool stamp = false;
};

[[noreturn]] void usage(const char* why)
{
    std::fprintf(stderr, "midi_send: %s\n"
                         "usage: midi_send [--client NAME] [--port NAME] [--connections N] [--timeout MS]\n"
                         "       midi_send --stamp\n", why);
    std::exit(2);
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--client")
            options.client = value();
        else if (arg == "--port")
            options.port = value();
        else if (arg == "--connections")
            options.connections = std::stoi(value());
        else if (arg == "--timeout")
            options.timeoutMs = std::stoi(value());
        else if (arg == "--stamp")
            options.stamp = true;
        else
            usage(("unknown argument " + arg).c_str());
    }
    return options;
}

int stampLines()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        std::printf("%lld.%06lld %s\n", static_cast<long long>(us / 1000000), static_cast<long long>(us % 1000000),
                    line.c_str());
        std::fflush(stdout);
    }
    return 0;
}

// RtMidi does not tell how many ports are connected to ours; a port-less
// client of our own asks the server.
class ConnectionWatch {
public:
    ConnectionWatch(const std::string& client, const std::string& fullPortName)
        : m_portName(fullPortName)
    {
        jack_status_t status{};
        m_client = jack_client_open((client + " watch").c_str(), JackNoStartServer, &status);
        if (m_client == nullptr)
            throw std::runtime_error("cannot open a JACK client");
    }
    ~ConnectionWatch()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    int count() const
    {
        jack_port_t* port = jack_port_by_name(m_client, m_portName.c_str());
        return port == nullptr ? -1 : jack_port_connected(port);
    }

    bool waitFor(int wanted, int timeoutMs) const
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (count() < wanted) {
            if (Clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::string m_portName;
    jack_client_t* m_client = nullptr;
};

bool parseBytes(const std::string& line, std::vector<unsigned char>& bytes)
{
    std::istringstream in(line);
    std::string word;
    bytes.clear();
    while (in >> word) {
        if (word.size() > 2)
            return false;
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 16);
        if (*end != '\0' || value < 0 || value > 0xFF)
            return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return !bytes.empty();
}

// The next word as a number, or FALLBACK when the line has no more words.
long nextNumber(std::istringstream& words, long fallback)
{
    std::string word;
    if (!(words >> word))
        return fallback;
    return std::stol(word);
}

void reply(const std::string& text)
{
    std::cout << text << '\n' << std::flush;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    if (options.stamp)
        return stampLines();

    std::unique_ptr<RtMidiOut> out;
    std::unique_ptr<ConnectionWatch> watch;
    try {
        out = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, options.client);
        out->openVirtualPort(options.port);
        watch = std::make_unique<ConnectionWatch>(options.client, options.client + ":" + options.port);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "midi_send: %s\n", e.what());
        return 1;
    }
    if (watch->count() < 0) {
        std::fprintf(stderr, "midi_send: port %s:%s is not registered\n", options.client.c_str(), options.port.c_str());
        return 1;
    }
    reply("ready " + options.client + ":" + options.port);
    if (options.connections > 0 && !watch->waitFor(options.connections, options.timeoutMs)) {
        std::fprintf(stderr, "midi_send: no %d connection(s) within %d ms\n", options.connections, options.timeoutMs);
        return 1;
    }

    std::string line;
    std::vector<unsigned char> bytes;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        try {
            if (command == "quit") {
                reply("ok");
                break;
            }
            if (command == "sleep") {
                std::this_thread::sleep_for(std::chrono::milliseconds(nextNumber(words, 0)));
                reply("ok");
            } else if (command == "flood") {
                const long count = nextNumber(words, 0);
                const long ms = nextNumber(words, 0);
                std::string note = "3C";
                words >> note;
                const long channel = nextNumber(words, 0);
                std::vector<unsigned char> on;
                if (count <= 0 || ms < 0 || channel < 0 || channel > 15 || !parseBytes("90 " + note + " 7F", on)) {
                    reply("error: flood N MS [NOTE [CHANNEL]]");
                    continue;
                }
                on[0] = static_cast<unsigned char>(0x90 | channel);
                const unsigned char off[] = {static_cast<unsigned char>(0xB0 | channel), 0x7B, 0x00};
                const auto start = Clock::now();
                for (long i = 0; i < count; ++i) {
                    // Spread evenly: message i is due at i/N of the span.
                    std::this_thread::sleep_until(start + std::chrono::microseconds(i * ms * 1000 / count));
                    if (i % 2 == 0)
                        out->sendMessage(on.data(), on.size());
                    else
                        out->sendMessage(off, sizeof off);
                }
                const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
                reply("ok sent=" + std::to_string(count) + " ms=" + std::to_string(took.count()));
            } else if (command == "wait-connected") {
                const long wanted = nextNumber(words, 1);
                const long ms = nextNumber(words, options.timeoutMs);
                reply(watch->waitFor(static_cast<int>(wanted), static_cast<int>(ms)) ? "ok" : "timeout");
            } else if (command == "connections") {
                reply("ok " + std::to_string(watch->count()));
            } else if (parseBytes(line, bytes)) {
                out->sendMessage(&bytes);
                reply("ok");
            } else {
                reply("error: unknown command '" + line + "'");
            }
        } catch (const std::exception& e) {
            reply(std::string("error: ") + e.what());
        }
    }
    // Let the last messages leave before the port goes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
