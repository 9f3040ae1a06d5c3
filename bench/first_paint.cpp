// Times a program from launch to its first painted window: it watches a few
// screen pixels where the window will appear and stops the clock when any of
// them leaves the root window's background colour.
//
//   first_paint --probe X,Y [--probe X,Y ...] [--background 0xRRGGBB]
//               [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Prints the milliseconds on stdout, then stops the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Launches a program and polls single pixels of the root window until one differs from the
// background. main first waits for all probes to show the background, then takes the start time,
// forks and polls about every half millisecond, checking in each round for paint, for a child that
// has ended and for the time limit. Once the child runs, a paint or a time-out leads through
// stopChild, while a child that ended by itself is already reaped. The exit status is 0 after a
// paint, 2 for bad arguments or a failed set-up, and 3 when nothing was painted.
struct Probe {
    int x = 0;
    int y = 0;
};

// The monotonic clock is not moved by changes to the system time, so differences between two
// readings stay valid.
double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// us must stay below 1000000, since nanosleep rejects a nanosecond field of a full second or more.
// An interrupted sleep writes the time left back into ts, so the loop sleeps only the remainder.
void sleepUs(long us)
{
    timespec ts { 0, us * 1000 };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

unsigned long pixelAt(Display* display, Window root, const Probe& probe)
{
    XImage* image = XGetImage(display, root, probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
    // A real pixel is masked to 24 bits, so this value never equals a background.
    if (!image)
        return ~0UL;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffffUL;
    XDestroyImage(image);
    return pixel;
}

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "first_paint: %s\nusage: first_paint --probe X,Y [--probe X,Y ...] "
                         "[--background 0xRRGGBB] [--timeout SECONDS] -- PROGRAM [ARGS...]\n",
                 message);
    std::exit(2);
}

// Returns true once the child has gone, reaping it.
bool reaped(pid_t child, int* status)
{
    // With WNOHANG the call returns 0 while the child still runs. ECHILD means there is no child
    // left to wait for, which counts as gone.
    const pid_t r = waitpid(child, status, WNOHANG);
    return r == child || (r < 0 && errno == ECHILD);
}

// Asks with SIGTERM, looks every 10 ms for up to 2 s, then forces the end. Signals go out only
// while the child is unreaped, so its pid cannot have passed to another process.
void stopChild(pid_t child)
{
    int status = 0;
    if (reaped(child, &status))
        return;
    kill(child, SIGTERM);
    const double deadline = nowMs() + 2000;
    while (nowMs() < deadline) {
        if (reaped(child, &status))
            return;
        sleepUs(10000);
    }
    kill(child, SIGKILL);
    // SIGKILL cannot be caught or ignored, so this wait may block; it is repeated only when a
    // signal interrupts it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<Probe> probes;
    unsigned long background = 0;
    double timeoutMs = 30000;
    int first = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            first = i + 1;
            break;
        }
        if (arg == "--probe" && i + 1 < argc) {
            Probe p;
            if (std::sscanf(argv[++i], "%d,%d", &p.x, &p.y) != 2)
                usage("a probe is X,Y");
            probes.push_back(p);
        } else if (arg == "--background" && i + 1 < argc) {
            // Base 0 accepts 0x-prefixed hexadecimal as well as decimal. The mask matches the one
            // in pixelAt, so the two values can be compared directly.
            background = std::strtoul(argv[++i], nullptr, 0) & 0xffffffUL;
        } else if (arg == "--timeout" && i + 1 < argc) {
            timeoutMs = std::atof(argv[++i]) * 1000;
        } else if (!arg.starts_with("--")) {
            // The first argument without leading dashes starts the command, so the -- separator is
            // optional.
            first = i;
            break;
        } else {
            usage(("unknown option " + arg).c_str());
        }
    }
    if (probes.empty())
        usage("give at least one --probe");
    // A -- in last place sets first to argc, which the second test catches.
    if (first < 0 || first >= argc)
        usage("no program to run");

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_paint: cannot open display %s\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)");
        return 2;
    }
    // The program must not inherit our connection.
    fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    for (const Probe& p : probes) {
        // XGetImage on the root window fails with an X error for a point outside it. On a screen
        // 1920 wide, x may run from 0 to 1919.
        if (p.x < 0 || p.y < 0 || p.x >= DisplayWidth(display, screen) || p.y >= DisplayHeight(display, screen)) {
            std::fprintf(stderr, "first_paint: probe %d,%d is off the screen\n", p.x, p.y);
            return 2;
        }
    }

    // A window of an earlier run may still be going away.
    auto clear = [&] {
        for (const Probe& p : probes)
            if (pixelAt(display, root, p) != background)
                return false;
        return true;
    };
    // Up to 5 s are allowed for this. A probe that was already off the background would otherwise
    // count as a paint in the first round.
    const double settle = nowMs() + 5000;
    while (!clear()) {
        if (nowMs() > settle) {
            std::fprintf(stderr, "first_paint: the probes do not show the background 0x%06lx\n", background);
            return 2;
        }
        sleepUs(5000);
    }

    // Taken before fork, so the figure includes creating the process and loading the program.
    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("first_paint: fork");
        return 2;
    }
    if (child == 0) {
        // Keep our stdout for the figure alone.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        // argv ends with a null pointer, so its tail from first on is already a valid argument
        // list.
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "first_paint: cannot run %s: %s\n", argv[first], std::strerror(errno));
        // _exit skips the exit handlers and stdio buffers copied from the parent. The parent then
        // sees a child that ended before painting.
        _exit(127);
    }

    int result = 0;
    for (;;) {
        // Read before the pixels, so the time spent fetching them in this round is not added to
        // the figure.
        const double now = nowMs();
        bool painted = false;
        for (const Probe& p : probes) {
            const unsigned long pixel = pixelAt(display, root, p);
            if (pixel != background) {
                std::printf("%.2f\n", now - start);
                std::fflush(stdout);
                std::fprintf(stderr, "first_paint: %d,%d turned 0x%06lx\n", p.x, p.y, pixel);
                painted = true;
                break;
            }
        }
        if (painted)
            break;
        int status = 0;
        // Tested after the probes, so a paint seen in this round counts even if the program has
        // just ended.
        if (reaped(child, &status)) {
            std::fprintf(stderr, "first_paint: %s ended before painting\n", argv[first]);
            XCloseDisplay(display);
            return 3;
        }
        if (now - start > timeoutMs) {
            std::fprintf(stderr, "first_paint: nothing painted within %.0f ms\n", timeoutMs);
            result = 3;
            break;
        }
        sleepUs(500);
    }
    stopChild(child);
    XCloseDisplay(display);
    return result;
}
