// The desktop window loop.
#include "app/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include "app/gamepad.h"
#include "app/notice.h"
#include "app/recorder.h"
#include "app/save_watch.h"
#include "app/stepped_clock.h"
#include "app/screenshots.h"
#include "app/window_bench.h"
#include "engine/engine.h"
#include "engine/render/damage.h"
#include "engine/render/render.h"

namespace app {

int StepClock::advance(double realSeconds) {
    carry_ += std::max(0.0, realSeconds);
    int steps = int(std::min<double>(kMaxStepsPerFrame, std::floor(carry_ / kStep)));
    carry_ -= steps * kStep;
    // After a stall, drop what is left instead of bursting to catch up.
    if (carry_ >= kStep) carry_ = 0;
    return steps;
}

WindowPlace firstPlace(const WindowPlace& saved, int designW, int designH, const SDL_Rect* usable,
                       int displays) {
    WindowPlace p = saved;
    if (!saved.known) {
        p.width = designW;
        p.height = designH;
    }
    p.width = std::max(p.width, 120);
    p.height = std::max(p.height, 200);
    const SDL_Rect* home = displays > 0 ? &usable[0] : nullptr;
    bool onScreen = false;
    for (int i = 0; i < displays && saved.known; ++i) {
        SDL_Point centre{saved.x + p.width / 2, saved.y + p.height / 2};
        if (SDL_PointInRect(&centre, &usable[i])) {
            home = &usable[i];
            onScreen = true;
            break;
        }
    }
    // Too large for the screen: the design size keeps its shape, a saved one is cut.
    if (home && !saved.known) {
        WindowSize fit = fitToDisplay({p.width, p.height}, {home->w, home->h}, {});
        p.width = fit.w;
        p.height = fit.h;
    }
    if (home && home->h > 0 && p.height > home->h) p.height = home->h;
    if (home && home->w > 0 && p.width > home->w) p.width = home->w;
    if (onScreen) {
        p.x = std::clamp(p.x, home->x, home->x + home->w - p.width);
        p.y = std::clamp(p.y, home->y, home->y + home->h - p.height);
    } else {
        p.x = p.y = int(SDL_WINDOWPOS_CENTERED);
    }
    p.known = true;
    return p;
}

void setWindowIdentity() {
    // SDL reads these from the environment; one the user set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
    SDL_SetHint(SDL_HINT_APP_NAME, "Gloamhollow");
}

WindowSize fitToDisplay(WindowSize wanted, WindowSize usable, WindowSize frame) {
    if (wanted.w <= 0 || wanted.h <= 0) return {1, 1};
    double room = std::min(double(usable.w - frame.w) / wanted.w, double(usable.h - frame.h) / wanted.h);
    double scale = std::clamp(room, 0.0, 1.0);
    return {std::max(1, int(wanted.w * scale)), std::max(1, int(wanted.h * scale))};
}

namespace {
std::function<void(SDL_Window*)>& frameHook() {
    static std::function<void(SDL_Window*)> hook;
    return hook;
}
}  // namespace

void setFrameHook(std::function<void(SDL_Window*)> hook) { frameHook() = std::move(hook); }

namespace {

using Clock = std::chrono::steady_clock;

// How far the game's wall clock may lag or lead real time before it is set
// again (seconds): the game reads whole seconds, lives count in minutes.
constexpr double kClockSlack = 0.25;
// A frame shorter than this uploads one picture decoded ahead (seconds).
constexpr double kAheadSeconds = 0.006;
// The renderer's copy of a large picture starts zero-filled, page by page:
// about half a millisecond a megabyte (10 ms for the 2x star sheet). One
// starts on a frame short enough to end within kAheadFrameSeconds, or after
// kAheadWaitFrames frames without one, at kAheadSeconds.
constexpr double kNewTextureSecondsPerByte = 0.5e-3 / (1 << 20);
constexpr double kAheadFrameSeconds = 0.014;
constexpr int kAheadWaitFrames = 60;

double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct InputEvent {
    bool back = false;
    engine::TouchPhase phase = engine::TouchPhase::Began;
    int id = 0;
    engine::Vec2 point;
    bool key = false;                         // a key or gamepad button
    engine::Key k = engine::Key::Press;
    bool down = false;
};

}  // namespace

class Window {
public:
    Window(const WindowConfig& config, AppHooks hooks, AppHost* host)
        : config_(config), hooks_(std::move(hooks)), host_(host) {}
    ~Window();
    bool open();
    // One frame: the events so far, the fixed steps owed, drawing. False
    // once the window is closed or the game has ended.
    bool step();
    // In the background or not animating: nothing to draw until an event.
    bool idle() const;
    // Sleeps until an event arrives or `ms` pass (desktop only).
    void waitForEvent(int ms);
    // Ends the session: writes the recording; the exit code.
    int finish();
    void toBackground();
    void toForeground();
    void back() { pending_.push_back({true, {}, 0, {}}); }
    // The benchmark's fixed steps a frame run unpaced.
    bool paced() const { return !bench_ || bench_->stepsPerFrame() == 0; }

private:
    void setIcon();
    void rememberPlace();
    void fitDensity();
    void handle(const SDL_Event& e);
    void handleKey(const SDL_KeyboardEvent& k);
    void handleKeyUp(const SDL_KeyboardEvent& k);
    void handlePad(const SDL_Event& e);
    void pushKey(engine::Key key, bool down);
    void handleWindow(const SDL_WindowEvent& w);
    engine::Vec2 toDesign(float windowX, float windowY) const;
    void pushTouch(engine::TouchPhase phase, int id, engine::Vec2 p);
    void cancelTouches();
    void feedOne();
    void followRealClock();
    void frame(double realSeconds);
    void screenshot();
    bool fitFrame();
    bool sameAsShown(const engine::DrawList& list);

    WindowConfig config_;
    AppHooks hooks_;
    AppHost* host_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::Renderer> renderer_;
    std::unique_ptr<InputRecorder> recorder_;
    StepClock clock_;
    std::deque<InputEvent> pending_;
    std::map<int, engine::Vec2> down_;        // touches in progress, by id
    std::map<SDL_FingerID, int> fingers_;     // SDL finger -> touch id
    Gamepads pads_;
    int nextFinger_ = 1;
    bool mouseDown_ = false, background_ = false, quit_ = false;
    uint64_t steps_ = 0;                      // director steps run
    SteppedClock wall_;                       // the wall clock the game reads, as a replay's
    Clock::time_point awaySince_;
    Clock::time_point lastFrame_;
    bool started_ = false;                    // lastFrame_ is set
    ScreenNotice notice_;
    engine::ShownFrame shown_;                // what the window shows now, at its size in points
    int framesSinceDraw_ = 0;
    bool exposed_ = true;                     // the next draw is a full one
    bool drawnOnce_ = false;
    WindowSize wanted_;                       // the size asked for at open
    int frameChecks_ = 0;                     // frames left to wait for the window's frame
    bool presented_ = false;                  // by the last frame
    engine::RefPtr<engine::Texture> ahead_;   // decoded ahead, waiting for a short frame
    int aheadWaited_ = 0;                     // frames it has waited
    std::unique_ptr<WindowBench> bench_;      // only when the benchmark asks
};

Window::~Window() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (host_) {
        host_->hasWindow = false;
        host_->notify = nullptr;
    }
}

// The usable area of the display the window is on (or of the first one).
static std::optional<SDL_Rect> usableArea(SDL_Window* window) {
    int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

// The window manager's frame (title bar, borders) is known only some time
// after the window shows: once it is, shrink the window again if the two
// overflow the usable area, and centre the two in it. True when the frame
// was known.
bool Window::fitFrame() {
    int top = 0, left = 0, bottom = 0, right = 0;
    std::optional<SDL_Rect> usable = usableArea(window_);
    if (!usable || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return false;
    if (top + left + bottom + right == 0) return false;
    WindowSize frame{left + right, top + bottom};
    WindowSize fit = fitToDisplay(wanted_, {usable->w, usable->h}, frame);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (fit.w >= w && fit.h >= h) return true;
    engine::log("window: %dx%d with its frame fits the screen at %dx%d", w, h, fit.w, fit.h);
    SDL_SetWindowSize(window_, fit.w, fit.h);
    // The position is the inside's: the frame goes around it.
    SDL_SetWindowPosition(window_, usable->x + left + (usable->w - fit.w - frame.w) / 2,
                          usable->y + top + (usable->h - fit.h - frame.h) / 2);
    return true;
}

bool Window::open() {
    engine::Size design = engine::Director::get().winSize();
    WindowPlace saved = config_.prefs ? config_.prefs->window() : WindowPlace();
    std::vector<SDL_Rect> usable(std::max(1, SDL_GetNumVideoDisplays()));
    int displays = 0;
    for (SDL_Rect& r : usable)
        if (SDL_GetDisplayUsableBounds(int(&r - usable.data()), &r) == 0) ++displays;
        else break;
    WindowPlace place = firstPlace(saved, int(design.width), int(design.height), usable.data(), displays);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config_.fullscreen || saved.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = place.width, h = place.height;
    wanted_ = {w, h};
    window_ = SDL_CreateWindow("Gloamhollow", place.x, place.y, w, h, flags);
    if (!window_) {
        engine::log("window: cannot open: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 120, 200);
    frameChecks_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) ? 0 : 120;
    setIcon();
    renderer_ = engine::Renderer::forWindow(window_, true, config_.gpu);
    if (!renderer_) return false;
    engine::log("window: %dx%d, renderer %s", w, h, renderer_->backend().c_str());
    fitDensity();
    if (host_) {
        host_->hasWindow = true;
        host_->notify = [this](const std::string& text) {
            engine::log("window: notice \"%s\"", text.c_str());
            notice_.show(text);
        };
    }
    wall_.start();
    if (!config_.record.empty()) {
        recorder_ = std::make_unique<InputRecorder>(engine::WallClock::now(), config_.tall, &config_.startRecord);
        engine::AudioService& audio = engine::Director::get().audio();
        recorder_->volumes(audio.backgroundMusicVolume(), audio.effectsVolume());
    }
    bench_ = WindowBench::fromEnvironment();
    return true;
}

void Window::setIcon() {
    std::string path = engine::Files::get().resolve("window_icon.png");
    SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (!icon) {
        engine::log("window: no icon: %s", path.empty() ? "window_icon.png is missing" : IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

engine::Vec2 Window::toDesign(float x, float y) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    engine::Letterbox box =
        engine::fitLetterbox(engine::Director::get().winSize(), engine::Size(float(w), float(h)));
    return box.viewToDesign({x, y});
}

void Window::pushTouch(engine::TouchPhase phase, int id, engine::Vec2 p) {
    using engine::TouchPhase;
    if (phase == TouchPhase::Began) down_[id] = p;
    else if (!down_.count(id)) return;
    else if (phase == TouchPhase::Moved) down_[id] = p;
    else down_.erase(id);
    // Many motion events can arrive per frame; keep only the newest move.
    if (phase == TouchPhase::Moved && !pending_.empty() && !pending_.back().back &&
        pending_.back().phase == TouchPhase::Moved && pending_.back().id == id) {
        pending_.back().point = p;
        return;
    }
    pending_.push_back({false, phase, id, p});
}

void Window::cancelTouches() {
    auto active = down_;
    for (auto& [id, p] : active) pushTouch(engine::TouchPhase::Cancelled, id, p);
    mouseDown_ = false;
    fingers_.clear();
}

void Window::toBackground() {
    if (background_) return;
    cancelTouches();
    background_ = true;
    awaySince_ = Clock::now();
    if (recorder_) recorder_->background(steps_);
    if (hooks_.background) hooks_.background();
}

void Window::toForeground() {
    if (!background_) return;
    background_ = false;
    double away = secondsSince(awaySince_);
    uint64_t awaySteps = uint64_t(std::llround(std::max(0.0, away) * 60.0));
    if (recorder_) awaySteps = recorder_->foreground(away);
    // The replay's wait for the time away moves its clock as much.
    for (uint64_t i = 0; i < awaySteps; ++i) wall_.step();
    clock_.reset();
    if (hooks_.foreground) hooks_.foreground();
}

// Into the Pictures folder, else the data directory, never over an earlier one.
void Window::screenshot() {
    std::string dir = picturesDir();
    if (dir.empty()) dir = config_.dataDir;
    std::string path = saveNewScreenshot(dir, std::time(nullptr),
                                         [](const std::string& p) { return engine::saveScreenshot(p); });
    if (path.empty()) {
        engine::log("window: cannot save a screenshot in %s", dir.c_str());
        notice_.show("screenshot not saved");
        return;
    }
    engine::log("window: screenshot %s", path.c_str());
    notice_.show("screenshot saved");
}

void Window::pushKey(engine::Key key, bool down) {
    InputEvent ev;
    ev.key = true;
    ev.k = key;
    ev.down = down;
    pending_.push_back(ev);
}

void Window::handleKey(const SDL_KeyboardEvent& k) {
    std::optional<engine::Key> key = keyForKeycode(k.keysym.sym, k.keysym.mod);
    // A held arrow or Tab repeats; a held Enter or Space stays one press.
    bool moves = key && *key != engine::Key::Press && *key != engine::Key::Back;
    if (k.repeat && !moves) return;
    if (key == engine::Key::Back) {
        back();
        return;
    }
    if (key) {
        pushKey(*key, true);
        return;
    }
    switch (k.keysym.sym) {
    case SDLK_F11: {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        rememberPlace();
        break;
    }
    case SDLK_F12: screenshot(); break;
    default: break;
    }
}

// The 2x pack once the design area is drawn at 1.2 pixels a point or more
// (HiDPI, fullscreen on a 1024-pixel-tall screen or larger, a large
// window): linear filtering halves a 2x picture cleanly, and stretches a 1x
// one visibly. The 1x pack again at 1.1 and below; in between it stays, so
// a resize by hand does not switch back and forth.
float packDensity(float current, float outputScale) {
    if (outputScale >= 1.2f) return 2;
    if (outputScale <= 1.1f) return 1;
    return current;
}

void Window::fitDensity() {
    int pw = 0, ph = 0;
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    engine::Size design = engine::Director::get().winSize();
    float scale = engine::fitLetterbox(design, engine::Size(float(pw), float(ph))).scale;
    float density = packDensity(engine::TextureCache::get().density(), scale);
    if (density == engine::TextureCache::get().density() && density == renderer_->density()) return;
    engine::TextureCache::get().setDensity(density);
    renderer_->setDensity(density);
    engine::log("window: %gx pack (%dx%d pixels, %.2f a point)", double(density), pw, ph, double(scale));
}

// Keeps the window's place for the next launch: the size and position only
// of a plain window (a fullscreen or maximised one keeps the last plain one).
void Window::rememberPlace() {
    if (!config_.prefs) return;
    Uint32 flags = SDL_GetWindowFlags(window_);
    WindowPlace p = config_.prefs->window();
    p.fullscreen = flags & SDL_WINDOW_FULLSCREEN;
    if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
        p.known = true;
        SDL_GetWindowPosition(window_, &p.x, &p.y);
        SDL_GetWindowSize(window_, &p.width, &p.height);
        // SDL places a new window's frame where the inside was: keep the
        // frame's corner, or the window creeps by its title bar each launch.
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
            p.x -= left;
            p.y -= top;
        }
    }
    config_.prefs->setWindow(p);
}

void Window::handleKeyUp(const SDL_KeyboardEvent& k) {
    std::optional<engine::Key> key = keyForKeycode(k.keysym.sym, k.keysym.mod);
    if (!key || *key == engine::Key::Back) return;
    // Shift let go before Tab: release both, the dispatcher ignores the one not held.
    if (*key == engine::Key::Next || *key == engine::Key::Previous) {
        pushKey(engine::Key::Next, false);
        pushKey(engine::Key::Previous, false);
        return;
    }
    pushKey(*key, false);
}

void Window::handlePad(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: pads_.open(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (engine::Key k : pads_.close(e.cdevice.which)) pushKey(k, false);
        // Whatever its buttons held is let go.
        pushKey(engine::Key::Press, false);
        pushKey(engine::Key::Start, false);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        std::optional<engine::Key> key = keyForPadButton(e.cbutton.button);
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (key == engine::Key::Back) {
            if (down) back();
        } else if (key) {
            pushKey(*key, down);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION:
        if (auto press = pads_.axis(e.caxis)) pushKey(press->first, press->second);
        break;
    default: break;
    }
}

void Window::handleWindow(const SDL_WindowEvent& w) {
    switch (w.event) {
    case SDL_WINDOWEVENT_MOVED: rememberPlace(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        rememberPlace();
        fitDensity();
        [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
        shown_.forget();
        exposed_ = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // The close button or Alt+F4 ends the program, whatever other
        // windows SDL may hold (it sends its quit only for the last one).
        if (w.windowID == SDL_GetWindowID(window_)) quit_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_FOCUS_LOST: toBackground(); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_FOCUS_GAINED: toForeground(); break;
    case SDL_WINDOWEVENT_LEAVE:
        // The pointer left with the button held: the touch is lost.
        if (mouseDown_ && !(SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK)) {
            mouseDown_ = false;
            pushTouch(engine::TouchPhase::Cancelled, 0, down_.count(0) ? down_[0] : engine::Vec2());
        }
        break;
    default: break;
    }
}

void Window::handle(const SDL_Event& e) {
    using engine::TouchPhase;
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_APP_WILLENTERBACKGROUND: toBackground(); break;
    case SDL_APP_DIDENTERFOREGROUND: toForeground(); break;
    case SDL_WINDOWEVENT: handleWindow(e.window); break;
    case SDL_KEYDOWN: handleKey(e.key); break;
    case SDL_KEYUP: handleKeyUp(e.key); break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: handlePad(e); break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        pushTouch(TouchPhase::Began, 0, toDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        pushTouch(TouchPhase::Moved, 0, toDesign(float(e.motion.x), float(e.motion.y)));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!mouseDown_) break;
        mouseDown_ = false;
        pushTouch(TouchPhase::Ended, 0, toDesign(float(e.button.x), float(e.button.y)));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        engine::Vec2 p = toDesign(e.tfinger.x * float(w), e.tfinger.y * float(h));
        if (e.type == SDL_FINGERDOWN) {
            int id = nextFinger_++;
            fingers_[e.tfinger.fingerId] = id;
            pushTouch(TouchPhase::Began, id, p);
            break;
        }
        auto it = fingers_.find(e.tfinger.fingerId);
        if (it == fingers_.end()) break;
        pushTouch(e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved, it->second, p);
        if (e.type == SDL_FINGERUP) fingers_.erase(it);
        break;
    }
    default: break;
    }
}

// One input event per step, so a recording replays step for step.
void Window::feedOne() {
    if (pending_.empty()) return;
    InputEvent ev = pending_.front();
    pending_.pop_front();
    engine::InputDispatcher& in = engine::Director::get().input();
    if (ev.back) {
        in.queueBackKey();
        if (recorder_) recorder_->back(steps_);
        return;
    }
    if (ev.key) {
        in.queueKey(ev.k, ev.down);
        if (recorder_) recorder_->key(ev.k, ev.down, steps_);
        return;
    }
    in.queueTouch(ev.phase, ev.id, ev.point);
    if (!recorder_) return;
    using engine::TouchPhase;
    InputRecorder::Touch kind = ev.phase == TouchPhase::Began   ? InputRecorder::Touch::Down
                                : ev.phase == TouchPhase::Moved ? InputRecorder::Touch::Move
                                : ev.phase == TouchPhase::Ended ? InputRecorder::Touch::Up
                                                                : InputRecorder::Touch::Cancel;
    recorder_->touch(kind, ev.point, steps_);
}

// The game reads the clock a replay computes; where real time has drifted
// from it (a stall, a slow start), it is set again, and the recording says
// so before the next step.
void Window::followRealClock() {
    double real = engine::WallClock::system() + config_.clockOffset + (bench_ ? bench_->clockShift() : 0);
    if (std::abs(real - engine::WallClock::now()) <= kClockSlack) return;
    wall_.set(recordedEpoch(real));
    if (recorder_) recorder_->clock(engine::WallClock::now(), steps_);
}

void Window::frame(double realSeconds) {
    engine::Director& d = engine::Director::get();
    if (background_ || !d.isAnimating()) {
        clock_.reset();
        return;
    }
    followRealClock();
    int n = clock_.advance(realSeconds);
    if (bench_) {
        bench_->play([this](engine::TouchPhase phase, engine::Vec2 p) { pushTouch(phase, 0, p); });
        if (bench_->stepsPerFrame() > 0) n = bench_->stepsPerFrame();
    }
    for (int i = 0; i < n && !d.hasEnded(); ++i) {
        feedOne();
        d.step();
        ++steps_;
        wall_.step();
    }
    if (d.hasEnded()) return;
    std::string unsaved = saveWatch().check(d.store());
    if (!unsaved.empty()) {
        engine::log("window: notice \"%s\"", unsaved.c_str());
        notice_.show(unsaved, 5.0);
    }
    engine::DrawList list;
    d.draw(list);
    notice_.advance(realSeconds);
    notice_.append(list, d.winSize());
    if (sameAsShown(list)) return;
    // A renderer that keeps its pixels redraws only what changed, except for
    // the full redraw once a second and after a resize or an expose.
    if (!renderer_->keepsPixels() || framesSinceDraw_ < 0) {
        renderer_->draw(list, d.winSize());
    } else if (!renderer_->drawChanges(list, d.winSize())) {
        return;
    }
    framesSinceDraw_ = 0;
    renderer_->present();
    presented_ = true;
    if (!drawnOnce_) {
        drawnOnce_ = true;
        engine::log("window: first frame drawn");
    }
}

// A still screen is not drawn again: with a software rasteriser a redraw
// costs a good part of a core. Redrawn anyway every second and on resize.
bool Window::sameAsShown(const engine::DrawList& list) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    engine::Size size{float(w), float(h)};
    bool stale = ++framesSinceDraw_ >= 60 || !shown_.sameOutput(size);
    if (!stale && shown_.same(list)) return true;
    shown_.remember(list, size);
    // Negative: the next draw must be a full one.
    if (stale || exposed_) framesSinceDraw_ = -1;
    exposed_ = false;
    return false;
}

bool Window::step() {
    engine::Director& d = engine::Director::get();
    if (quit_ || d.hasEnded()) return false;
    if (frameHook()) frameHook()(window_);
    SDL_Event e;
    Clock::time_point now = Clock::now();
    while (SDL_PollEvent(&e)) handle(e);
    if (frameChecks_ > 0) frameChecks_ = fitFrame() ? 0 : frameChecks_ - 1;
    presented_ = false;
    frame(started_ ? std::chrono::duration<double>(now - lastFrame_).count() : 0.0);
    lastFrame_ = now;
    started_ = true;
    // Time to spare: a picture the next screen shows goes to the renderer
    // now, a band of a large one a frame.
    double spent = secondsSince(now);
    if (spent < kAheadSeconds && !renderer_->uploadAheadStep()) {
        if (!ahead_) {
            ahead_ = engine::TextureCache::get().takeReady();
            aheadWaited_ = 0;
        }
        double making = double(ahead_ ? ahead_->width : 0) * (ahead_ ? ahead_->height : 0) * 4 *
                        kNewTextureSecondsPerByte;
        if (ahead_ && (spent + making < kAheadFrameSeconds || ++aheadWaited_ > kAheadWaitFrames)) {
            renderer_->uploadAhead(ahead_.get());
            ahead_ = {};
        }
    }
    if (bench_) bench_->frameDone(secondsSince(now) * 1000.0, presented_);
    return !quit_ && !d.hasEnded();
}

bool Window::idle() const {
    return background_ || !engine::Director::get().isAnimating();
}

void Window::waitForEvent(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) handle(e);
}

int Window::finish() {
    rememberPlace();
    if (recorder_ && !recorder_->save(config_.record, steps_))
        engine::log("window: cannot write the recording %s", config_.record.c_str());
    recorder_.reset();
    return 0;
}

GameWindow::GameWindow(const WindowConfig& config, AppHooks hooks, AppHost* host)
    : window_(std::make_unique<Window>(config, std::move(hooks), host)) {}
GameWindow::~GameWindow() = default;
bool GameWindow::open() { return window_->open(); }
bool GameWindow::step() { return window_->step(); }
int GameWindow::finish() { return window_->finish(); }
void GameWindow::toBackground() { window_->toBackground(); }
void GameWindow::toForeground() { window_->toForeground(); }
void GameWindow::back() { window_->back(); }

// The desktop drives the frames itself: a loop paced to about 60 a second
// when vsync does not, idling on events while in the background.
int runWindow(const WindowConfig& config, AppHooks hooks, AppHost* host) {
    Window window(config, std::move(hooks), host);
    if (!window.open()) return 1;
    for (;;) {
        Clock::time_point frameStart = Clock::now();
        if (window.idle()) window.waitForEvent(100);
        if (!window.step()) break;
        double spent = secondsSince(frameStart);
        if (!window.idle() && window.paced() && spent < StepClock::kStep)
            SDL_Delay(Uint32((StepClock::kStep - spent) * 1000.0));
    }
    return window.finish();
}

}  // namespace app
