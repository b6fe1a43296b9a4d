// A launched game that saves its player record again and again until it is
// killed. Every saved number holds the same counter and every flag its
// parity, one more each save, so whoever reads the file can tell one whole
// record from a mix of two. The crash-safety test kills it at random moments.
//
//   crash_saver DATA_DIR ASSET_DIR
//
// It carries on from the record in DATA_DIR and prints "synced N" to stdout
// whenever record N is known to be on disk; the first line says the saves
// are running. Exit code 3: the record it started from was not readable.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"

namespace {

// Later than every saved start time, so a launch regains no life and
// rewrites nothing of the record it read.
constexpr double kClock = 2000000000;
// Most saves only hand the record to the writer (and coalesce); every so
// often one waits until it is on disk.
constexpr int kSyncEvery = 16;

void fillRecord(GameScene& g, int n) {
    int* numbers[] = {&g.global_GameRounds, &g.global_CurrentLevel, &g.global_HighScore,
                      &g.global_TotalStar, &g.global_CurrentLevelStarCount, &g.global_TotalCoins,
                      &g.global_GoldBricks, &g.global_Life, &g.global_isTimeAdded,
                      &g.global_CountLaneClear, &g.global_CountTimerUsed, &g.global_CountStarUsed,
                      &g.global_CountSplashUsed};
    bool* flags[] = {&g.global_InfiniteLife, &g.global_TimerBonus, &g.global_SplashBonus,
                     &g.global_StarBonus, &g.global_DestroyerBonus};
    for (int* f : numbers) *f = n;
    for (bool* f : flags) *f = n % 2 != 0;
    g.global_StartTime = n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_saver DATA_DIR ASSET_DIR\n");
        return 2;
    }
    engine::setLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    engine::Files::get().setRoot(argv[2]);
    engine::Files::get().loadAliases("aliases.txt");
    engine::Director& director = engine::Director::get();
    director.setStore(std::make_unique<engine::SettingsStore>(std::string(argv[1]) + "/settings.dat"));
    engine::WallClock::set(kClock);

    AppDelegate app;
    app.applicationDidFinishLaunching();
    GameScene* game = GameScene::sharedScene();
    if (!game || !director.store().setAside().empty()) {
        std::fprintf(stderr, "crash_saver: no readable record to carry on from\n");
        return 3;
    }
    const int first = game->global_GameRounds + 1;
    for (int n = first;; ++n) {
        fillRecord(*game, n);
        game->writeGameData();
        if (n % kSyncEvery == 0 || n == first) {
            director.store().sync();
            std::printf("synced %d\n", n);
            std::fflush(stdout);
        }
    }
}
