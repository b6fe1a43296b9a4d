// The real window under a virtual X display, driven by SDL events pushed
// into it as a player's would arrive: closing it after a screenshot, its
// size on a small screen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>
#include <atomic>
#include <chrono>
#include <thread>
#include "app/run.h"
#include "app/window.h"
#include "game/bridge/HostBridge.h"
#include "engine/engine.h"
#include "tests/window/display.h"
// X11 last: its macros (None, Bool, ...) clash with the rest.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using testing_window::VirtualDisplay;

namespace {

std::string makeTempDir() {
    std::string pattern = "/tmp/gloam-window-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : "";
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The F12 screenshots in `dir`.
int screenshotsIn(const std::string& dir) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("Gloamhollow ", 0) == 0 && entry.path().extension() == ".png") ++n;
    }
    return n;
}

int runGame(std::vector<std::string> args) {
    args.insert(args.begin(), "gloamhollow");
    args.insert(args.end(), {"--assets", GLOAM_TEST_ASSET_DIR});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app::runProgram(int(args.size()), argv.data());
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game with its stderr going to `errPath`.
int runGameCapturingStderr(std::vector<std::string> args, const std::string& errPath) {
    std::fflush(stderr);
    int saved = dup(2);
    int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    close(fd);
    int code = runGame(std::move(args));
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return code;
}

// Ends the run from the test itself when the window would not close.
void forceQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(Window, ClosingItAfterAScreenshotEndsTheProgram) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1366, 768, false)) << display.error;
    std::string data = makeTempDir();
    // No Pictures folder: the screenshot goes into the data directory.
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);
    int frames = 0, closedAt = 0;
    bool forced = false;
    app::setFrameHook([&](SDL_Window* window) {
        ++frames;
        if (frames == 20) testing_window::pushKey(window, SDLK_F12);
        if (frames == 40) {
            ASSERT_TRUE(testing_window::sendCloseRequest(window));
            closedAt = frames;
        }
        // Five seconds on: the close was ignored.
        if (frames == 340) {
            forced = true;
            forceQuit();
        }
    });
    EXPECT_EQ(runGame({"--data-dir", data}), 0);
    app::setFrameHook({});
    EXPECT_FALSE(forced) << "the close request was ignored after the screenshot";
    EXPECT_LT(frames, closedAt + 30);
    EXPECT_EQ(screenshotsIn(data), 1);
    EXPECT_TRUE(exists(data + "/settings.dat"));
}

TEST(Window, OpensAtTheLargestSizeThatFitsALaptopScreen) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1366, 768, true)) << display.error;
    std::string data = makeTempDir();
    int frames = 0, framedAt = 0;
    int top = 0, left = 0, bottom = 0, right = 0, x = 0, y = 0, w = 0, h = 0;
    app::setFrameHook([&](SDL_Window* window) {
        ++frames;
        // The window manager frames the window some frames after it shows;
        // half a second more for the game to refit, ten seconds at most.
        if (!framedAt && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top > 0)
            framedAt = frames;
        if ((framedAt && frames == framedAt + 30) || frames == 600) {
            SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right);
            SDL_GetWindowPosition(window, &x, &y);
            SDL_GetWindowSize(window, &w, &h);
            forceQuit();
        }
    });
    EXPECT_EQ(runGame({"--data-dir", data}), 0);
    app::setFrameHook({});
    ASSERT_GT(top, 0) << "the window manager gave the window no title bar";
    // The window and its frame lie wholly on the 1366x768 screen.
    EXPECT_GE(y - top, 0);
    EXPECT_LE(y + h + bottom, 768);
    EXPECT_GE(x - left, 0);
    EXPECT_LE(x + w + right, 1366);
    // As tall as fits, in the design's aspect ratio.
    EXPECT_GE(h + top + bottom, 766);
    EXPECT_NEAR(double(w) / h, 480.0 / 800.0, 2.0 / h);
}

// A data directory that takes no save (its temporary file blocked, as a full
// disk would): the window plays on, shows a notice once and says it once on
// stderr.
TEST(Window, ASaveThatFailsIsShownOnceAndPlayGoesOn) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1366, 768, false)) << display.error;
    std::string data = makeTempDir();
    std::filesystem::create_directory(data + "/settings.dat.tmp");
    int frames = 0;
    app::setFrameHook([&](SDL_Window* window) {
        ++frames;
        // Three seconds: the saves of the launch have failed by then.
        if (frames == 180) {
            ASSERT_TRUE(testing_window::sendCloseRequest(window));
        }
        if (frames == 480) forceQuit();
    });
    EXPECT_EQ(runGameCapturingStderr({"--data-dir", data}, data + "/stderr.txt"), 0);
    app::setFrameHook({});
    EXPECT_LT(frames, 240);
    std::string err = readAll(data + "/stderr.txt");
    const std::string said = "cannot save the game to " + data + "/settings.dat";
    size_t first = err.find(said);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_EQ(err.find(said, first + 1), std::string::npos) << err;
    std::string log = readAll(data + "/gloamhollow.log");
    size_t notice = log.find("window: notice \"Progress not saved: will retry\"");
    ASSERT_NE(notice, std::string::npos) << log;
    EXPECT_EQ(log.find("window: notice", notice + 1), std::string::npos) << log;
    EXPECT_FALSE(exists(data + "/settings.dat"));
}

// A share puts the post on the clipboard, which the player cannot see: the
// window says so over the game.
TEST(Window, AShareIsCopiedToTheClipboardAndSaysSo) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1366, 768, false)) << display.error;
    std::string data = makeTempDir();
    int frames = 0;
    std::string clipboard;
    app::setFrameHook([&](SDL_Window* window) {
        ++frames;
        if (frames == 60) CallPostOnTwitterJni("I just scored 10");
        if (frames == 61) {
            char* text = SDL_GetClipboardText();
            clipboard = text ? text : "";
            SDL_free(text);
        }
        if (frames == 90) {
            ASSERT_TRUE(testing_window::sendCloseRequest(window));
        }
        if (frames == 400) forceQuit();
    });
    EXPECT_EQ(runGame({"--data-dir", data}), 0);
    app::setFrameHook({});
    EXPECT_EQ(clipboard, "I just scored 10");
    std::string log = readAll(data + "/gloamhollow.log");
    EXPECT_NE(log.find("window: notice \"Copied: paste it to share\""), std::string::npos) << log;
}

namespace {

// The X11 class of the window, as a desktop matches it to its launcher.
std::string x11Class(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return "";
    XClassHint hint{};
    if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return "";
    std::string cls = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return cls;
}

// The icon's size from _NET_WM_ICON (width, height, then the pixels), or 0.
int iconWidth(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    Display* d = info.info.x11.display;
    Atom type;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, info.info.x11.window, XInternAtom(d, "_NET_WM_ICON", False), 0, 2, False,
                       XA_CARDINAL, &type, &format, &items, &after, &data);
    int w = items >= 2 ? int(reinterpret_cast<unsigned long*>(data)[0]) : 0;
    if (data) XFree(data);
    return w;
}

// Ends a run that hangs (a window manager that never answers) after
// `seconds`, so the test fails instead of waiting for ctest's timeout.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              for (int i = 0; i < seconds * 10 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
              while (!done_) {
                  fired_ = true;
                  forceQuit();
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
              }
          }) {}
    ~Watchdog() {
        done_ = true;
        thread_.join();
    }
    bool fired() const { return fired_; }

private:
    std::atomic<bool> done_{false}, fired_{false};
    std::thread thread_;
};

}  // namespace

// The launcher's window: its class and icon, then what a second and a third
// launch remember of the first: size, volumes, fullscreen, and the 2x pack
// for a window drawn at two pixels a point.
TEST(Window, IsTheLaunchersAndRemembersSizeVolumesAndFullscreen) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1400, 1800, true)) << display.error;
    std::string data = makeTempDir();
    std::string cls;
    int icon = 0, frames = 0;
    float densityLarge = 0;
    app::setFrameHook([&](SDL_Window* window) {
        ++frames;
        if (frames == 30) {
            cls = x11Class(window);
            icon = iconWidth(window);
            engine::Director::get().audio().setBackgroundMusicVolume(0.3f);
            engine::Director::get().audio().setEffectsVolume(0.0f);
            SDL_SetWindowSize(window, 960, 1600);
        }
        if (frames == 90) {
            densityLarge = engine::TextureCache::get().density();
            forceQuit();
        }
    });
    {
        Watchdog dog(20);
        EXPECT_EQ(runGame({"--data-dir", data}), 0);
        EXPECT_FALSE(dog.fired()) << "the first launch hung";
    }
    EXPECT_EQ(cls, app::kAppId);
    EXPECT_EQ(icon, 128) << "the window shows its icon";
    EXPECT_EQ(densityLarge, 2.0f) << "960x1600 pixels for 480x800 points: the 2x pack";

    int w = 0, h = 0;
    float music = -1, effects = -1, density = 0;
    frames = 0;
    app::setFrameHook([&](SDL_Window* window) {
        if (++frames != 30) return;
        SDL_GetWindowSize(window, &w, &h);
        music = engine::Director::get().audio().backgroundMusicVolume();
        effects = engine::Director::get().audio().effectsVolume();
        density = engine::TextureCache::get().density();
        testing_window::pushKey(window, SDLK_F11);
        forceQuit();
    });
    {
        Watchdog dog(20);
        EXPECT_EQ(runGame({"--data-dir", data}), 0);
        EXPECT_FALSE(dog.fired()) << "the second launch hung";
    }
    EXPECT_EQ(w * 10000 + h, 9601600);
    EXPECT_EQ(music, 0.3f);
    EXPECT_EQ(effects, 0.0f);
    EXPECT_EQ(density, 2.0f) << "opened large: no 1x start";

    bool full = false;
    frames = 0;
    app::setFrameHook([&](SDL_Window* window) {
        if (++frames != 30) return;
        full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
        forceQuit();
    });
    {
        Watchdog dog(20);
        EXPECT_EQ(runGame({"--data-dir", data}), 0);
        EXPECT_FALSE(dog.fired()) << "the third launch hung";
    }
    app::setFrameHook({});
    EXPECT_TRUE(full) << "F11 is remembered";
}
