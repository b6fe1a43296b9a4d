// gloamhollow in a browser: the same game and window code as the desktop,
// driven by the browser's frame callback. Saves live in IndexedDB (mounted
// at /save, loaded before the game starts and copied back after every
// write); the asset pack is preloaded at /assets.
#include <SDL.h>
#include <emscripten.h>
#include <memory>
#include <string>
#include <vector>
#include "app/dump.h"
#include "app/host.h"
#include "app/window.h"
#include "engine/engine.h"
#include "game/shell/AppDelegate.h"
#include "web/web_host.h"

namespace {

const char* const kSaveDir = "/save";
const char* const kAssetDir = "/assets";

struct Session {
    AppDelegate game;
    web::WebHost host;
    std::unique_ptr<app::GameWindow> window;
};
Session* session = nullptr;

EM_JS(void, js_log, (const char* line), { Module.gloamLogLine(UTF8ToString(line)); });
EM_JS(void, js_save_written, (), { Module.gloamSaveWritten(); });
EM_JS(void, js_fail, (const char* what), { Module.gloamFail(UTF8ToString(what)); });
EM_JS(void, js_ended, (), { Module.gloamEnded(); });

// How long each frame's work took, ms (for the benchmark).
std::vector<float> frameTimes;

void frame(void*) {
    double start = emscripten_get_now();
    bool going = session->window->step();
    if (frameTimes.size() < 100000) frameTimes.push_back(float(emscripten_get_now() - start));
    if (going) return;
    emscripten_cancel_main_loop();
    session->window->finish();
    session->game.applicationWillTerminate();
    engine::Director::get().store().sync();
    js_ended();
}

void setUpServices() {
    engine::setLogSink([](const std::string& line) { js_log(line.c_str()); });
    engine::Files::get().setRoot(kAssetDir);
    engine::Files::get().loadAliases("aliases.txt");
    app::loadHostLinks(kSaveDir);
    engine::Director& d = engine::Director::get();
    d.setDesignSize({480, 800});
    auto store = std::make_unique<engine::SettingsStore>(std::string(kSaveDir) + "/settings.dat",
                                                         engine::SettingsStore::Writer::Inline);
    store->setWriteObserver([](bool ok) {
        if (ok) js_save_written();
    });
    d.setStore(std::move(store));
    engine::WallClock::useRealTime();
    // Browsers keep audio muted until the first tap; SDL resumes it then.
    d.setAudio(engine::createMixerAudio());
}

void start() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        js_fail("video");
        return;
    }
    setUpServices();
    engine::log("gloamhollow %s (web): data %s, assets %s", GLOAM_VERSION, kSaveDir, kAssetDir);
    session = new Session;
    session->host.install(engine::Director::get().host());
    app::WindowConfig config;
    config.dataDir = kSaveDir;
    app::AppHooks hooks{[] { session->game.applicationDidEnterBackground(); },
                        [] { session->game.applicationWillEnterForeground(); }};
    session->window = std::make_unique<app::GameWindow>(config, hooks, &session->host);
    if (!session->window->open()) {
        js_fail("webgl");
        return;
    }
    session->game.applicationDidFinishLaunching();
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
}

}  // namespace

// The page's own signals: a hidden tab, the browser's back gesture.
extern "C" EMSCRIPTEN_KEEPALIVE void gloam_visibility(int hidden) {
    if (!session || !session->window) return;
    if (hidden) session->window->toBackground();
    else session->window->toForeground();
}

// The 2x pictures arrived after the start: images already shown take them.
extern "C" EMSCRIPTEN_KEEPALIVE void gloam_pack_added() {
    engine::TextureCache::get().rematchDensity();
}

extern "C" EMSCRIPTEN_KEEPALIVE void gloam_back() {
    if (session && session->window) session->window->back();
}

// The state dump, as the headless driver writes it (for tests and bug reports).
extern "C" EMSCRIPTEN_KEEPALIVE const char* gloam_dump() {
    static std::string text;
    text = app::stateDump(nullptr, nullptr);
    return text.c_str();
}

// The frame times since the last call, as a JSON array of milliseconds.
extern "C" EMSCRIPTEN_KEEPALIVE const char* gloam_frame_times() {
    static std::string text;
    text = "[";
    for (size_t i = 0; i < frameTimes.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(frameTimes[i]);
    }
    text += "]";
    frameTimes.clear();
    return text.c_str();
}

// The page has loaded the saves from IndexedDB into /save and the pack into
// /assets by now (page/app.js).
int main() {
    start();
    return 0;
}
