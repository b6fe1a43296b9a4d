// The desktop window: SDL events to the director's input, real time to
// fixed steps, the scene drawn letterboxed.
//
// Mouse and SDL touches are the finger in design coordinates (points outside
// the design area are clamped to its edge, as Letterbox::viewToDesign does);
// Escape, Backspace, the AC-back key and a gamepad's B are the back key;
// arrows, Tab, Enter, Space and a gamepad's d-pad, stick, A and Start are
// keys for the focus and the board (app/gamepad.h); F11 toggles
// fullscreen; F12 saves a screenshot in the data directory. Minimising or
// losing the focus sends the app to the background, restoring or regaining
// it brings it back, once per change.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <SDL_rect.h>
#include "app/driver.h"
#include "app/host.h"
#include "engine/store/store.h"
#include "app/preferences.h"

struct SDL_Window;

namespace app {

// The desktop entry's id: the window's X11 class and Wayland app id, so the
// desktop matches the window to its launcher and icon.
inline constexpr const char* kAppId = "com.quillfen.gloamhollow";
// Tells SDL the app id; call before SDL video starts.
void setWindowIdentity();

struct WindowConfig {
    bool tall = false, fullscreen = false;
    std::string record;       // --record FILE, or ""
    std::string dataDir;
    // The wall clock the game reads is the one a replay computes (set before
    // the launch, then 1/60 s a step), set again wherever it drifts from
    // the system clock plus this (--clock given: the difference between the
    // two at the launch).
    double clockOffset = 0;
    // The saved record as the launch found it, for the recording.
    engine::SettingsStore::Values startRecord;
    bool gpu = true;          // false: the platform found no GPU device (software renderer)
    Preferences* prefs = nullptr;  // the window's place and fullscreen are kept here, if set
};

// Real seconds to whole fixed steps: at most kMaxStepsPerFrame a frame, and
// what is left over after a stall is dropped rather than caught up.
class StepClock {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr int kMaxStepsPerFrame = 5;
    // Adds real time; returns the steps to run now.
    int advance(double realSeconds);
    void reset() { carry_ = 0; }
    double carry() const { return carry_; }

private:
    double carry_ = 0;
};

// The first window's place: `saved` (when known) or the design size, shrunk
// to fit the display's usable area; a saved place that lies off every
// display is centred (x, y = SDL_WINDOWPOS_CENTERED).
WindowPlace firstPlace(const WindowPlace& saved, int designW, int designH, const SDL_Rect* usable,
                       int displays);

// The asset pack's density for a design area drawn at `outputScale` pixels
// a point, from the one in use now.
float packDensity(float current, float outputScale);

class Window;

// One window whose frames someone else drives: a loop on the desktop
// (runWindow), the browser's frame callback on the web.
class GameWindow {
public:
    GameWindow(const WindowConfig& config, AppHooks hooks, AppHost* host);
    ~GameWindow();
    bool open();
    // One frame: the events so far, the fixed steps owed (real time since the
    // last call, clamped as StepClock does), drawing. False once the window
    // is closed or the game has ended.
    bool step();
    // Ends the session (writes the recording); the exit code.
    int finish();
    // For platforms that learn of these outside SDL's events (a hidden tab,
    // the browser's back gesture); each is a no-op when already so.
    void toBackground();
    void toForeground();
    void back();

private:
    std::unique_ptr<Window> window_;
};

// A window size in screen points.
struct WindowSize {
    int w = 0, h = 0;
};
// `wanted` scaled down, keeping its aspect ratio, until it and the window's
// decorations (`frame`: borders and title bar, summed across and down) fit
// `usable`, the display's usable area; never scaled up, never below 1x1. The
// design size goes through it at open, and the opened window (saved size or
// not) again once the window manager's frame is known.
WindowSize fitToDisplay(WindowSize wanted, WindowSize usable, WindowSize frame);

// Tests of the real window: called at the start of every frame, before the
// window's events are read, so a test can push SDL events and look at the
// game. Empty: nothing is called.
void setFrameHook(std::function<void(SDL_Window*)> hook);

// Runs until the window is closed or the game ends; the exit code.
int runWindow(const WindowConfig& config, AppHooks hooks, AppHost* host);

}  // namespace app
