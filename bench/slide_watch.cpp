// Times Notara's two slides on the X server, as a user would see them.
//
//   slide_watch panel [--window ID] [--width W] [--reference first|last]
//                     [--timeout S] [--quiet MS] [--trace] [--scale N]
//   slide_watch height --window ID [--timeout S] [--quiet MS] [--trace] [--scale N]
//   slide_watch map [--width W] [--timeout S] [--scale N]
//   slide_watch menubar --window ID --index N [--scale N]
//
// --scale N: the program runs with QT_SCALE_FACTOR=N (a whole number), so
// every layout figure below stands N times as large on the screen (height
// counts changes, whatever their size, and takes it only for the same
// command line).
//
// panel: the note-name panel. Without --window it waits for the next
// top-level window of width W (default 1152) to be mapped, so a start-up
// slide is seen from the first paint on. It polls a strip across both
// picture slots every 0.5 ms (the slots are not X windows of their own) and
// works out from each new frame how far the slots stand from the centre, by
// matching it against a reference frame of the fully open panel: the last
// frame for an opening slide, the first for a closing one.
//
// height: the key-name strip. It takes the window's ConfigureNotify events,
// each height change being one step of the slide.
//
// map: only waits for the window to be mapped, for timing from there.
//
// menubar: prints "x=X y=Y", window coordinates of the middle of the N-th
// (from 1) title of the window's menu bar, found as runs of dark text pixels
// along the bar, so a click can open that menu whatever the font.
//
// Prints "ready" once it watches (start or trigger the slide then), and at
// the end one line of key=value figures; window= and mapped_epoch= (the
// wall-clock second of the map) come first when it waited for the map. Exit status 0 when the slide was
// seen, 3 when it was not, 2 on a usage or display error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Class-0 layout, in window coordinates at scale 1: the slots are 250 wide,
// home at 296 and 568, and meet at 432 while the panel is closed. Set once
// from --scale.
int SlotWidth = 250;
int CentreLeft = 432;
int Travel = 136; // 568 - 432 = 432 - 296
int StepPx = 3;
int StripLeft = 296;
int StripRight = 818; // right edge of the open name slot
int StripTop = 150;   // inside the slots whatever the menu bar's height
constexpr int StripRows = 3;
int StripWidth = StripRight - StripLeft;
int Scale = 1;

void setScale(int scale)
{
    Scale = scale;
    for (int* figure : {&SlotWidth, &CentreLeft, &Travel, &StepPx, &StripLeft, &StripRight, &StripTop})
        *figure *= scale;
    StripWidth = StripRight - StripLeft;
}

double epochSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void sleepUs(long us)
{
    timespec ts { 0, us * 1000 };
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr,
                 "slide_watch: %s\nusage: slide_watch panel [--window ID] [--width W] [--reference first|last] "
                 "[--timeout S] [--quiet MS] [--trace] [--scale N]\n       slide_watch height --window ID [--timeout S] "
                 "[--quiet MS] [--trace] [--scale N]\n       slide_watch map [--width W] [--timeout S] [--scale N]\n"
                 "       slide_watch menubar --window ID --index N [--scale N]\n",
                 message);
    std::exit(2);
}

struct Options {
    std::string mode;
    Window window = 0;
    int width = 1152;
    bool referenceFirst = false;
    double timeoutMs = 10000;
    double quietMs = 400;
    bool trace = false;
    int index = 0;
    bool widthGiven = false;
};

void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

// Slide step (timer tick) that leaves the slots MOVED pixels from the centre:
// 3 px a tick, the last tick only the remaining 1 px.
int tickOf(int moved)
{
    return (moved + StepPx - 1) / StepPx;
}

using Strip = std::vector<std::uint32_t>; // StripRows rows of the strip, x from StripLeft

std::uint32_t at(const Strip& s, int row, int x)
{
    return s[std::size_t(row) * StripWidth + std::size_t(x - StripLeft)];
}

// How far (0..Travel) the slots of FRAME stand from the centre, found by
// matching both pictures against OPEN; -1 when no offset fits (a frame not
// yet painted, or caught between two requests of one repaint).
int movedOf(const Strip& frame, const Strip& open)
{
    int best = -1;
    long bestMiss = -1;
    long bestCount = 1;
    for (int m = 0; m <= Travel; ++m) {
        long miss = 0;
        long count = 0;
        const int yLeft = CentreLeft - m;
        const int nLeft = CentreLeft + m;
        for (int row = 0; row < StripRows; ++row) {
            // The staff slot is on top and fully visible; in OPEN it stands at 296.
            for (int x = std::max(yLeft, StripLeft); x < yLeft + SlotWidth; ++x, ++count)
                miss += at(frame, row, x) != at(open, row, x - yLeft + StripLeft);
            // The name slot shows right of the staff slot; in OPEN it stands at 568.
            for (int x = std::max(yLeft + SlotWidth, nLeft); x < std::min(nLeft + SlotWidth, StripRight); ++x, ++count)
                miss += at(frame, row, x) != at(open, row, x - nLeft + CentreLeft + Travel);
        }
        if (best < 0 || miss * bestCount < bestMiss * count) {
            best = m;
            bestMiss = miss;
            bestCount = count;
        }
    }
    // Decoded pictures are copied pixel for pixel: allow next to nothing.
    return bestMiss * 100 <= bestCount ? best : -1;
}

struct Frame {
    double t;
    Strip pixels;
};

bool grab(Display* display, Window window, Strip& out)
{
    XImage* image = XGetImage(display, window, StripLeft, StripTop, StripWidth, StripRows, AllPlanes, ZPixmap);
    if (!image)
        return false;
    out.resize(std::size_t(StripWidth) * StripRows);
    for (int row = 0; row < StripRows; ++row)
        for (int x = 0; x < StripWidth; ++x)
            out[std::size_t(row) * StripWidth + std::size_t(x)] = std::uint32_t(XGetPixel(image, x, row) & 0xffffffUL);
    XDestroyImage(image);
    return true;
}

Window waitForMap(Display* display, const Options& o, double deadline)
{
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    ready();
    const int fd = ConnectionNumber(display);
    while (nowMs() < deadline) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != MapNotify || e.xmap.override_redirect)
                continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(display, e.xmap.window, &a) && a.width == o.width) {
                std::printf("window=0x%lx mapped_epoch=%.6f ", e.xmap.window, epochSeconds());
                return e.xmap.window;
            }
        }
        pollfd p { fd, POLLIN, 0 };
        poll(&p, 1, 50);
    }
    return 0;
}

int watchPanel(Display* display, const Options& o)
{
    const double start = nowMs();
    const double deadline = start + o.timeoutMs;
    Window window = o.window;
    double mappedAt = start;
    if (!window) {
        window = waitForMap(display, o, deadline);
        if (!window) {
            std::fprintf(stderr, "slide_watch: no window %d wide was mapped\n", o.width);
            return 3;
        }
        mappedAt = nowMs();
    }

    std::vector<Frame> frames;
    Strip current;
    Strip previous;
    bool first = true;
    if (o.window) {
        if (!grab(display, window, current)) {
            std::fprintf(stderr, "slide_watch: cannot read window 0x%lx\n", window);
            return 2;
        }
        frames.push_back({nowMs(), current});
        previous = current;
        first = false;
        ready();
    }
    double lastChange = -1;
    while (nowMs() < deadline) {
        if (grab(display, window, current) && (first || current != previous)) {
            const double t = nowMs();
            frames.push_back({t, current});
            previous = current;
            if (!first)
                lastChange = t;
            first = false;
        }
        if (lastChange >= 0 && nowMs() - lastChange > o.quietMs)
            break;
        sleepUs(500);
    }
    if (frames.size() < 2) {
        std::fprintf(stderr, "slide_watch: the panel did not move\n");
        return 3;
    }

    const Strip& open = o.referenceFirst ? frames.front().pixels : frames.back().pixels;
    std::vector<int> moved;
    int unmatched = 0;
    for (const Frame& f : frames) {
        moved.push_back(movedOf(f.pixels, open));
        unmatched += moved.back() < 0;
        if (o.trace)
            std::fprintf(stderr, "%9.2f ms  moved %d\n", f.t - mappedAt, moved.back());
    }
    // The target end is where the slide stops: open (Travel) or closed (0).
    const int end = o.referenceFirst ? moved.back() : Travel;
    const int from = o.referenceFirst ? Travel : 0;
    // The first frame away from the starting position, and the first frame
    // that reaches the end.
    int firstMove = -1;
    int lastMove = -1;
    int positions = 0;
    int last = -2;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int m = moved[i];
        if (m < 0)
            continue;
        if (m != last && m != from)
            ++positions;
        last = m;
        if (firstMove < 0 && m != from)
            firstMove = int(i);
        if (firstMove >= 0 && m == end) {
            lastMove = int(i);
            break;
        }
    }
    if (firstMove < 0 || lastMove < 0 || end == from) {
        std::fprintf(stderr, "slide_watch: no whole slide seen (first %d, last %d, end %d)\n", firstMove, lastMove, end);
        return 3;
    }
    // Ticks not seen before the first moved frame (0 when it shows one tick).
    const int startTick = tickOf(std::abs(moved[std::size_t(firstMove)] - from));
    const int endTick = tickOf(Travel);
    // Whether the starting position itself was on the screen before moving,
    // and when the slots were first painted.
    bool startSeen = false;
    int painted = firstMove;
    for (int i = firstMove - 1; i >= 0; --i) {
        if (moved[std::size_t(i)] < 0)
            continue;
        startSeen = startSeen || moved[std::size_t(i)] == from;
        painted = i;
    }
    // From the first painted frame to the end, and the ticks that takes: a
    // stall before the first move shows here, not in the span.
    const int paintedTick = tickOf(std::abs(moved[std::size_t(painted)] - from));
    std::printf("span_ms=%.2f intervals=%d first_tick=%d ticks=%d positions=%d frames=%zu unmatched=%d "
                "start_seen=%d map_to_paint_ms=%.2f map_to_first_move_ms=%.2f paint_to_end_ms=%.2f paint_ticks=%d\n",
                frames[std::size_t(lastMove)].t - frames[std::size_t(firstMove)].t, endTick - startTick, startTick,
                endTick, positions, frames.size(), unmatched, startSeen ? 1 : 0, frames[std::size_t(painted)].t - mappedAt,
                frames[std::size_t(firstMove)].t - mappedAt,
                frames[std::size_t(lastMove)].t - frames[std::size_t(painted)].t, endTick - paintedTick);
    return 0;
}

int watchMap(Display* display, const Options& o)
{
    if (!waitForMap(display, o, nowMs() + o.timeoutMs)) {
        std::fprintf(stderr, "slide_watch: no window %d wide was mapped\n", o.width);
        return 3;
    }
    std::printf("\n");
    return 0;
}

int findMenuTitle(Display* display, const Options& o)
{
    if (!o.window || o.index < 1)
        usage("menubar needs --window and --index");
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, o.window, &a)) {
        std::fprintf(stderr, "slide_watch: no window 0x%lx\n", o.window);
        return 2;
    }
    // The bar's text sits within its top 20 rows; a column is ink when any
    // of those rows is dark there.
    const int Rows = 20 * Scale;
    const int width = std::min(a.width, 600 * Scale);
    XImage* image = XGetImage(display, o.window, 0, 0, unsigned(width), Rows, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "slide_watch: cannot read window 0x%lx\n", o.window);
        return 2;
    }
    std::vector<bool> ink(std::size_t(width), false);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < Rows; ++y) {
            const unsigned long p = XGetPixel(image, x, y);
            const unsigned long sum = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
            if (sum < 3 * 110)
                ink[std::size_t(x)] = true;
        }
    XDestroyImage(image);
    // Glyphs of one title stand a few pixels apart; titles, a dozen or more.
    const int TitleGap = 8 * Scale;
    int title = 0;
    int start = -1;
    int last = -TitleGap - 1;
    for (int x = 0; x <= width; ++x) {
        const bool dark = x < width && ink[std::size_t(x)];
        if (dark) {
            if (x - last > TitleGap) {
                if (start >= 0 && title == o.index)
                    break;
                ++title;
                start = x;
            }
            last = x;
        }
    }
    if (title != o.index || start < 0) {
        std::fprintf(stderr, "slide_watch: the menu bar shows %d titles, not %d\n", title, o.index);
        return 3;
    }
    std::printf("x=%d y=%d\n", (start + last) / 2, Rows / 2);
    return 0;
}

int watchHeight(Display* display, const Options& o)
{
    if (!o.window)
        usage("height needs --window");
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, o.window, &a)) {
        std::fprintf(stderr, "slide_watch: no window 0x%lx\n", o.window);
        return 2;
    }
    XSelectInput(display, o.window, StructureNotifyMask);
    XSync(display, False);
    ready();
    const int fd = ConnectionNumber(display);
    const double deadline = nowMs() + o.timeoutMs;
    int height = a.height;
    const int startHeight = height;
    std::vector<std::pair<double, int>> steps;
    while (nowMs() < deadline) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type != ConfigureNotify || e.xconfigure.window != o.window || e.xconfigure.height == height)
                continue;
            height = e.xconfigure.height;
            steps.emplace_back(nowMs(), height);
            if (o.trace)
                std::fprintf(stderr, "%9.2f ms  height %d\n", steps.back().first - steps.front().first, height);
        }
        if (!steps.empty() && nowMs() - steps.back().first > o.quietMs)
            break;
        pollfd p { fd, POLLIN, 0 };
        poll(&p, 1, 5);
    }
    if (steps.size() < 2) {
        std::fprintf(stderr, "slide_watch: the window's height changed %zu times\n", steps.size());
        return 3;
    }
    std::printf("span_ms=%.2f intervals=%zu steps=%zu from=%d to=%d\n", steps.back().first - steps.front().first,
                steps.size() - 1, steps.size(), startHeight, height);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        usage("give a mode");
    Options o;
    o.mode = argv[1];
    if (o.mode != "panel" && o.mode != "height" && o.mode != "map" && o.mode != "menubar")
        usage(("unknown mode " + o.mode).c_str());
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--scale" && hasValue) {
            const int scale = std::atoi(argv[++i]);
            if (scale < 1 || scale > 8 || Scale != 1)
                usage("--scale takes one whole number from 1 to 8");
            setScale(scale);
        } else if (arg == "--window" && hasValue)
            o.window = Window(std::strtoul(argv[++i], nullptr, 0));
        else if (arg == "--width" && hasValue) {
            o.width = std::atoi(argv[++i]);
            o.widthGiven = true;
        }
        else if (arg == "--reference" && hasValue)
            o.referenceFirst = std::string(argv[++i]) == "first";
        else if (arg == "--timeout" && hasValue)
            o.timeoutMs = std::atof(argv[++i]) * 1000;
        else if (arg == "--quiet" && hasValue)
            o.quietMs = std::atof(argv[++i]);
        else if (arg == "--index" && hasValue)
            o.index = std::atoi(argv[++i]);
        else if (arg == "--trace")
            o.trace = true;
        else
            usage(("unknown option " + arg).c_str());
    }
    if (!o.widthGiven)
        o.width *= Scale;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "slide_watch: cannot open display\n");
        return 2;
    }
    // A window that goes away mid-grab must not end the watch.
    XSetErrorHandler(ignoreXErrors);
    const int result = o.mode == "panel" ? watchPanel(display, o)
        : o.mode == "height"             ? watchHeight(display, o)
        : o.mode == "map"                ? watchMap(display, o)
                                         : findMenuTitle(display, o);
    XCloseDisplay(display);
    return result;
}
