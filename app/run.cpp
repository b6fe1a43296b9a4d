// Start-up and teardown shared by the window and the headless driver.
#include "app/run.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "app/driver.h"
#include "app/failure_files.h"
#include "app/bot.h"
#include "app/host.h"
#include "app/log_file.h"
#include "app/monkey.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/save_watch.h"
#include "app/preferences.h"
#include "app/script.h"
#include "app/window.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "game/shell/AppDelegate.h"

namespace app {

namespace {

// Log lines go to stderr with --verbose, else to gloamhollow.log.
void setUpLog(bool verbose, const std::string& dataDir) {
    if (verbose) {
        engine::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
        return;
    }
    auto file = std::make_shared<LogFile>(dataDir + "/gloamhollow.log");
    engine::setLogSink([file](const std::string& line) { file->write(line); });
}


std::string makeTemporaryDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gloamhollow-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// A GPU the OpenGL driver could use: a DRM render or card node, or the
// proprietary driver's device. Without one Mesa rasterises in software, and
// just loading it costs some 50 MB.
bool hasGPUDevice() {
    for (const char* path : {"/dev/dri", "/dev/nvidia0", "/dev/nvidiactl"})
        if (access(path, F_OK) == 0) return true;
    return false;
}

const char* kNoDisplay =
    "gloamhollow: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset or\n"
    "the video system would not start). To play without a display, run a script headless:\n"
    "  gloamhollow --headless --script FILE [--data-dir DIR]\n"
    "See gloamhollow --help.\n";

void setUpServices(const Options& o, const std::string& dataDir) {
    engine::Director& d = engine::Director::get();
    d.setDesignSize({480, o.tall ? 854.0f : 800.0f});
    d.setStore(std::make_unique<engine::SettingsStore>(dataDir + "/settings.dat"));
    if (o.hasClock) engine::WallClock::set(o.clock);
    else if (o.headless) engine::WallClock::set(engine::WallClock::now());
    else engine::WallClock::useRealTime();
}

// A script's record lines replace the saved record before the launch reads it.
void applyRecord(const std::vector<Command>& commands) {
    engine::SettingsStore& store = engine::Director::get().store();
    bool any = false;
    for (const Command& c : commands) {
        if (c.kind != Command::Kind::Record) break;
        if (!any) store.clear();
        any = true;
        for (const Command::Saved& v : c.record) {
            if (v.isBool) store.setBool(v.key, v.number != 0);
            else store.setInt(v.key, v.number);
        }
    }
    if (any) store.flush();
}

int runHeadless(const Options& o, const std::string& dataDir, AppDelegate& game) {
    std::string text, error;
    std::vector<Command> commands;
    if (!readWholeFile(o.script, text)) {
        std::fprintf(stderr, "gloamhollow: cannot read the script %s\n", o.script.c_str());
        return 2;
    }
    if (!parseScript(text, commands, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (o.check) return runCheckedScript(commands);
    auto audio = std::make_unique<engine::RecordingAudio>();
    const engine::RecordingAudio* recorded = audio.get();
    engine::Director::get().setAudio(std::move(audio));
    RecordingHost host;
    host.install(engine::Director::get().host());

    applyRecord(commands);
    game.applicationDidFinishLaunching();
    DriverResult result;
    if (!engine::Director::get().hasEnded()) {
        AppHooks hooks{[&] { game.applicationDidEnterBackground(); },
                       [&] { game.applicationWillEnterForeground(); }};
        ScriptDriver driver(hooks, recorded, &host);
        result = driver.run(commands);
    }
    game.applicationWillTerminate();
    if (result.exitCode) std::fprintf(stderr, "%s\n", result.error.c_str());
    return result.exitCode;
}

int runWindowed(const Options& o, const std::string& dataDir, AppDelegate& game) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    setWindowIdentity();
    if (!hasDisplay() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    // Gamepads plugged in now or later arrive as device events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        engine::log("gamepad: none: %s", SDL_GetError());
    // A missing sound device leaves the mixer backend silent, not the game.
    // The renderer keeps its own copy of what it draws: images are decoded
    // when first drawn (a sheet loaded but not shown costs nothing) and let
    // go of once uploaded.
    engine::TextureCache::get().setLazy(true);
    engine::TextureCache::get().setDropUploadedPixels(true);
    // What the next screens show is decoded ahead, on a thread of its own.
    engine::TextureCache::get().setPrefetching(true);
    // Large pictures come and go (decoding, the pack's density changing):
    // give them back to the system when freed, instead of letting glibc
    // raise its threshold and keep them in a heap that does not shrink.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    auto prefs = std::make_shared<Preferences>(dataDir);
    engine::Director::get().setAudio(rememberVolumes(engine::createMixerAudio(), prefs));
    DesktopHost host(dataDir);
    host.install(engine::Director::get().host());

    WindowConfig config;
    config.tall = o.tall;
    config.fullscreen = o.fullscreen;
    config.record = o.record;
    config.dataDir = dataDir;
    // The wall clock of the session, as its recording's header will give it.
    double system = engine::WallClock::system();
    engine::WallClock::set(recordedEpoch(o.hasClock ? o.clock : system));
    config.clockOffset = engine::WallClock::now() - system;
    config.startRecord = engine::Director::get().store().values();
    config.gpu = hasGPUDevice();
    config.prefs = prefs.get();
    game.applicationDidFinishLaunching();
    int code = 0;
    if (!engine::Director::get().hasEnded()) {
        AppHooks hooks{[&] { game.applicationDidEnterBackground(); },
                       [&] { game.applicationWillEnterForeground(); }};
        code = runWindow(config, hooks, &host);
    }
    game.applicationWillTerminate();
    engine::Director::get().host().clear();
    prefs->sync();
    return code;
}

}  // namespace

int runProgram(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "gloamhollow: %s\nTry 'gloamhollow --help' for more information.\n",
                     error.c_str());
        return 2;
    }
    if (o.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("gloamhollow %s\n", GLOAM_VERSION);
        return 0;
    }
    // A headless run (a script, random play, the soak bot) never touches the
    // player's own save: without --data-dir it works in a private temporary
    // directory, removed at the end.
    bool scratch = o.headless && o.dataDir.empty();
    std::string dataDir = scratch ? makeTemporaryDir() : o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    if (dataDir.empty() || !makeDirectories(dataDir)) {
        std::fprintf(stderr, "gloamhollow: cannot create the data directory %s\n", dataDir.c_str());
        return 1;
    }
    std::string assets = findAssetDir(o.assets);
    if (assets.empty()) {
        std::fprintf(stderr, "gloamhollow: no asset pack found%s%s (try --assets DIR)\n",
                     o.assets.empty() ? "" : " at ", o.assets.c_str());
        return 1;
    }
    // Headless runs pick their own drivers: nothing may need a display or a sound card.
    if (o.headless) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        engine::initOffscreenVideo();
        // Images are decoded when a screenshot first needs them.
        engine::TextureCache::get().setLazy(true);
    }
    setUpLog(o.verbose, dataDir);
    engine::log("gloamhollow %s: data %s, assets %s", GLOAM_VERSION, dataDir.c_str(), assets.c_str());
    engine::Files::get().setRoot(assets);
    engine::Files::get().loadAliases("aliases.txt");
    loadHostLinks(dataDir);
    setUpServices(o, dataDir);

    int code;
    {
        AppDelegate game;
        if (o.monkey) code = runMonkey(o, dataDir);
        else if (o.botRounds > 0) code = runBot(o);
        else code = o.headless ? runHeadless(o, dataDir, game) : runWindowed(o, dataDir, game);
    }
    engine::Director::get().store().sync();
    // The last save failing is said too.
    saveWatch().check(engine::Director::get().store());
    engine::releaseScreenshotRenderer();
    SDL_Quit();
    // A failed monkey run keeps its replay there (it printed the path).
    bool keepsReplay = o.monkey && code != 0 && o.out.empty();
    if (scratch && !keepsReplay) {
        engine::setLogSink({});
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    return code;
}

}  // namespace app
