// A virtual X display for tests of the real window: Xvfb on a free display
// number, optionally with a window manager, DISPLAY pointing at it. Both
// processes end with the object.
#pragma once
#include <sys/types.h>
#include <string>

struct SDL_Window;

namespace testing_window {

class VirtualDisplay {
public:
    ~VirtualDisplay();
    // False with `error` set when Xvfb (or the window manager) cannot start.
    bool start(int width, int height, bool windowManager);
    std::string error;

private:
    bool startWindowManager();
    pid_t xvfb_ = -1, wm_ = -1;
};

// What a window manager sends for the close button and Alt+F4.
bool sendCloseRequest(SDL_Window* window);
// A key press and release, as SDL delivers them.
void pushKey(SDL_Window* window, int sdlKey);
// The left mouse button and motion at a design point of a 480-wide design.
void pushMouse(SDL_Window* window, int sdlEventType, float designX, float designY, float designH);

}  // namespace testing_window
