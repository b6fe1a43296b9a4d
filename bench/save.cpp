// What saving costs the game thread: GameScene::writeGameData (the 19 saved
// fields set, then a store flush) on a settings file on disk. The durable
// write (temporary file, fsync, rename, fsync of the folder) runs on the
// store's writer thread; this times the call itself.
//
//   spaced       the writer idle before each call, as when the player taps
//                a button now and then
//   back to back calls one after another, so they meet a writer busy in
//                fsync and coalesce
//
// Target: p99 under 1 ms. Each run ends with the record on disk checked.
// Lines starting with "= " are the summary that bench/run gathers.
//
// Run: bench_save [--calls N]   (GLOAM_BENCH_DIR picks the folder; default /var/tmp)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double p50, p99, max;
};

Figures figures(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, size_t(double(us.size()) * 0.99))], us.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int calls = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--calls") == 0) calls = std::max(100, std::atoi(argv[i + 1]));
    engine::setLogSink([](const std::string&) {});
    engine::Files::get().setRoot(GLOAM_TEST_ASSET_DIR);
    engine::Files::get().loadAliases("aliases.txt");
    engine::WallClock::set(1700000000);

    // A folder on disk, not on a RAM file system.
    const char* base = getenv("GLOAM_BENCH_DIR");
    std::string tmpl = std::string(base ? base : "/var/tmp") + "/gloam-save-XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "bench_save: cannot make a folder under %s\n", base ? base : "/var/tmp");
        return 1;
    }
    std::string path = tmpl + "/settings.dat";
    engine::Director& d = engine::Director::get();
    d.setStore(std::make_unique<engine::SettingsStore>(path));
    AppDelegate app;
    app.applicationDidFinishLaunching();
    GameScene* game = GameScene::sharedScene();
    if (!game) return 1;

    std::printf("Saving: the game thread's time in writeGameData, us (%d calls each)\n", calls);
    bool ok = true;
    for (bool spaced : {true, false}) {
        std::vector<double> us;
        for (int i = 0; i < calls; ++i) {
            game->global_TotalCoins = i;
            game->global_HighScore = 1000 + i;
            auto t0 = Clock::now();
            game->writeGameData();
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            if (spaced) d.store().sync();
        }
        d.store().sync();
        // Durability kept: what is on disk is the last record written.
        engine::SettingsStore reread(path);
        ok = ok && reread.getInt("TotalCoins", -1) == calls - 1 && reread.getInt("HighScore", -1) == 1000 + calls - 1;
        Figures f = figures(us);
        const char* name = spaced ? "spaced" : "back_to_back";
        std::printf("  %-13s median %7.1f  p99 %7.1f  max %8.1f\n", spaced ? "spaced" : "back to back", f.p50,
                    f.p99, f.max);
        std::printf("= save %s p50_us=%.2f p99_us=%.2f max_us=%.2f\n", name, f.p50, f.p99, f.max);
    }
    std::printf("  record on disk after the runs: %s\n", ok ? "the last one written" : "WRONG");
    if (!ok) std::printf("= save durability failed\n");
    app.applicationWillTerminate();
    d.store().sync();
    std::filesystem::remove_all(tmpl);
    return ok ? 0 : 1;
}
