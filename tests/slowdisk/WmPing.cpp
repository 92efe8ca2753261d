// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a window manager that finds a hung window. Run as the display's only window manager
// (the answer to a ping goes to whoever redirects the root window's substructure), it maps and
// places the windows as they ask, and once it has read a window's id from a line of its standard
// input it sends that window _NET_WM_PING every 250 ms and waits for the answer, as mutter and
// KWin do; a later line "close" asks the window to close (WM_DELETE_WINDOW). When its standard
// input ends it writes one line per ping, "SENT_MS WAIT_MS" on the monotonic clock, the wait -1
// where no answer came.

#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long kEveryMs = 250;

long nowMs()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

bool anotherManager = false;

int refused(Display*, XErrorEvent*)
{
    anotherManager = true;
    return 0;
}

/// What a window manager must do for the windows to appear where they ask to.
void manage(Display* display, const XEvent& event)
{
    if (event.type == MapRequest) {
        XMapWindow(display, event.xmaprequest.window);
    } else if (event.type == ConfigureRequest) {
        const XConfigureRequestEvent& asked = event.xconfigurerequest;
        XWindowChanges changes{asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above, asked.detail};
        XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
    }
}

/// Sends the window one of the WM_PROTOCOLS messages, as a window manager does.
void sendProtocol(Display* display, Window window, Atom protocols, Atom protocol, long second, long third)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(protocol);
    event.xclient.data.l[1] = second;
    event.xclient.data.l[2] = third;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wm-ping: no display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetErrorHandler(refused);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (anotherManager) {
        std::fprintf(stderr, "wm-ping: another window manager runs\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    Window window = None;
    std::string typed;
    std::vector<long> sent;   // by ping number
    std::vector<long> waited; // -1 until answered
    long next = 0;
    bool inputOpen = true;
    while (inputOpen) {
        if (window != None && nowMs() >= next) {
            // The ping's number stands for its time stamp.
            sendProtocol(display, window, protocols, ping, static_cast<long>(sent.size()) + 1, static_cast<long>(window));
            sent.push_back(nowMs());
            waited.push_back(-1);
            next += kEveryMs;
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            manage(display, event);
            if (event.type != ClientMessage || event.xclient.message_type != protocols ||
                static_cast<Atom>(event.xclient.data.l[0]) != ping ||
                static_cast<Window>(event.xclient.data.l[2]) != window)
                continue;
            const auto number = static_cast<std::size_t>(event.xclient.data.l[1] - 1);
            if (number < sent.size() && waited[number] < 0)
                waited[number] = nowMs() - sent[number];
        }
        XFlush(display);
        struct pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const long timeout = window == None ? 100 : next - nowMs();
        ::poll(watched, 2, timeout > 0 ? static_cast<int>(timeout) : 0);
        if (watched[1].revents != 0) {
            char bytes[64];
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            inputOpen = got > 0;
            typed.append(bytes, got > 0 ? static_cast<std::size_t>(got) : 0);
            for (std::size_t end; (end = typed.find('\n')) != std::string::npos; typed.erase(0, end + 1)) {
                const std::string line = typed.substr(0, end);
                if (window == None) {
                    window = std::strtoul(line.c_str(), nullptr, 0);
                    next = nowMs();
                } else if (line == "close") {
                    sendProtocol(display, window, protocols, deleteWindow, CurrentTime, 0);
                }
            }
        }
    }
    for (std::size_t number = 0; number < sent.size(); ++number)
        std::printf("%ld %ld\n", sent[number], waited[number]);
    XCloseDisplay(display);
    return 0;
}
