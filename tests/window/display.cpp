/*
 * Runs a private X server, and a window manager on request, as child processes, and feeds test
 * input to an SDL window. Starting the display reads the number the server reports and puts it in
 * DISPLAY, so it has to happen before SDL opens its video system. The window manager check and the
 * close request open their own X connections through that same variable. Keys and mouse events
 * skip X and go straight into SDL's event queue.
 */
#include "tests/window/display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include "engine/render/render.h"

namespace testing_window {

namespace {

// Waits until the child has ended, so no zombie stays behind. The guard matters: kill() with 0 or
// -1 would signal a whole group of processes. Resetting to -1 makes a second call do nothing.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Returns the child's pid, or -1 when fork fails, which stop() ignores. A program that cannot be
// executed shows up as a child exiting with 127.
pid_t spawn(const char* program, const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program, argv.data());
    _exit(127);
}

// A window manager has started when it marks the root window.
bool windowManagerRunning() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long items = 0, left;
    unsigned char* data = nullptr;
    // Asks for one item at most; a root window without the property leaves items at 0.
    XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format,
                       &items, &left, &data);
    if (data) XFree(data);
    XCloseDisplay(dpy);
    return items > 0;
}

}  // namespace

VirtualDisplay::~VirtualDisplay() {
    stop(wm_);
    stop(xvfb_);
}

bool VirtualDisplay::start(int width, int height, bool windowManager) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb picks a free display number itself and writes it, ended by a newline, to the inherited
    // write end of the pipe.
    xvfb_ = spawn("Xvfb", {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                           "tcp", "-noreset"});
    // With the parent's copy closed, an Xvfb that dies gives end of file at once instead of a wait
    // for the timeout.
    close(fds[1]);
    std::string number;
    // The ten-second limit below applies to each byte, not to the whole number.
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    return !windowManager || startWindowManager();
}

// Polls up to 100 times, 50 ms apart, so about five seconds before giving up.
bool VirtualDisplay::startWindowManager() {
    wm_ = spawn("openbox", {});
    for (int i = 0; i < 100; ++i) {
        if (windowManagerRunning()) {
            // It marks the root before it has finished starting: give it a
            // moment before a window asks to be mapped.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return true;
        }
        int status;
        // An openbox that has exited is reaped here, so wm_ is cleared to keep the destructor from
        // signalling a pid that may be reused.
        if (waitpid(wm_, &status, WNOHANG) == wm_) {
            wm_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "openbox did not start (is the openbox package installed?)";
    return false;
}

bool sendCloseRequest(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version to know which layout of the struct the caller has.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = info.info.x11.window;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event to the client that created the window, here
    // SDL's own connection.
    XSendEvent(dpy, info.info.x11.window, False, NoEventMask, &ev);
    XFlush(dpy);
    XCloseDisplay(dpy);
    return true;
}

void pushKey(SDL_Window* window, int sdlKey) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sdlKey;
        SDL_PushEvent(&e);
    }
}

void pushMouse(SDL_Window* window, int type, float designX, float designY, float designH) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // Design points go through the letterbox for the window's current size, so callers need not
    // know its scale or margins.
    engine::Letterbox box = engine::fitLetterbox({480, designH}, {float(w), float(h)});
    engine::Vec2 v = box.designToView({designX, designY});
    SDL_Event e{};
    e.type = Uint32(type);
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = SDL_GetWindowID(window);
        e.motion.x = int(std::lround(v.x));
        e.motion.y = int(std::lround(v.y));
        // Motion reports the left button as held, which makes it a drag.
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(v.x));
        e.button.y = int(std::lround(v.y));
    }
    SDL_PushEvent(&e);
}

}  // namespace testing_window

// SDL's video start-up opens the session bus through libdbus, which keeps a
// buffer of its own for the life of the process; it is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
