// The round layer's two hot paths: the touch end of a long chain (clear,
// score, drop and refill) and the once-a-second move search.
//
// Targets: a 13-tile chain's touch end under 0.5 ms; the move search under
// 20 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

// A round layer in the running scene, its clock stopped.
InGameMainLayer* startRound() {
    static InGameMainLayer* layer = nullptr;
    if (layer) return layer;
    engine::setLogSink([](const std::string&) {});
    engine::Files::get().setRoot(GLOAM_TEST_ASSET_DIR);
    engine::Files::get().loadAliases("aliases.txt");
    engine::WallClock::set(1700000000);
    static AppDelegate app;
    app.applicationDidFinishLaunching();
    engine::Director& d = engine::Director::get();
    for (int i = 0; i < 200; ++i) d.step();
    engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
    GameScene::sharedScene()->addGameLayer(nullptr);
    for (int i = 0; i < 900 && !GameScene::sharedScene()->roundInProgress; ++i) d.step();
    layer = InGameMainLayer::sharedScene();
    layer->unschedule(&InGameMainLayer::countDown);
    return layer;
}

// Rows 7..0, one colour letter per column.
void lay(InGameMainLayer* layer, const std::vector<std::string>& rows) {
    static const char* names[] = {"red", "grey", "brown", "purple"};
    for (int i = 0; i < 8; ++i) {
        int r = 7 - i;
        for (int c = 0; c < 7; ++c) {
            layer->removeTile(c, r);
            int kind = std::string("rgbp").find(rows[i][c]);
            layer->placeTile(names[kind], c, r);
        }
    }
}

engine::Touch* touchAt(InGameMainLayer* layer, int c, int r) {
    static engine::RefPtr<engine::Touch> touch(new engine::Touch);
    touch->id = 1;
    touch->location = layer->cellPosition(c, r, layer->board[c][r]->getContentSize());
    return touch.get();
}

// Row 0 and column 6 up to row 6 red: a chain of 13.
const std::vector<std::string> kThirteen = {"pbgpbgp", "gpbgpbr", "bgpbgpr", "pbgpbgr",
                                            "gpbgpbr", "bgpbgpr", "pbgpbgr", "rrrrrrr"};

void BM_TouchEndThirteenChain(benchmark::State& state) {
    InGameMainLayer* layer = startRound();
    engine::Director& d = engine::Director::get();
    std::vector<std::pair<int, int>> path;
    for (int c = 0; c < 7; ++c) path.push_back({c, 0});
    for (int r = 1; r <= 6; ++r) path.push_back({6, r});
    for (auto _ : state) {
        state.PauseTiming();
        lay(layer, kThirteen);
        layer->touchesBegan({touchAt(layer, 0, 0)});
        for (size_t i = 1; i < path.size(); ++i)
            layer->touchesMoved({touchAt(layer, path[i].first, path[i].second)});
        if (layer->chainLength != 13) state.SkipWithError("the chain did not reach 13");
        engine::Touch* end = touchAt(layer, 6, 6);
        state.ResumeTiming();

        layer->touchesEnded({end});

        state.PauseTiming();
        // Let the falls and blasts finish so nothing piles up.
        for (int i = 0; i < 30; ++i) d.step();
        engine::AutoreleasePool::drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TouchEndThirteenChain)->Unit(benchmark::kMicrosecond);

// Only the top-right corner heads a group: the whole board is scanned.
const std::vector<std::string> kLastGroup = {"rgrgrbb", "bpbpbpb", "grgrgrg", "pbpbpbp",
                                             "rgrgrgr", "bpbpbpb", "grgrgrg", "pbpbpbp"};
// No group at all: the scan ends in a reshuffle request.
const std::vector<std::string> kBlocked = {"rgrgrgr", "bpbpbpb", "grgrgrg", "pbpbpbp",
                                           "rgrgrgr", "bpbpbpb", "grgrgrg", "pbpbpbp"};

void BM_MoveSearch(benchmark::State& state, const std::vector<std::string>& rows, bool blocked) {
    InGameMainLayer* layer = startRound();
    lay(layer, rows);
    layer->roundSecond = 20;
    layer->lastMoveSecond = 20;  // no hint blink
    for (auto _ : state) {
        layer->checkgridIsBlockd(layer->roundSecond);
        // The pending reshuffle of a blocked board, dropped again.
        if (blocked) layer->stopAllActions();
    }
}
BENCHMARK_CAPTURE(BM_MoveSearch, group_in_last_cell, kLastGroup, false);
BENCHMARK_CAPTURE(BM_MoveSearch, blocked_board, kBlocked, true);

}  // namespace

BENCHMARK_MAIN();
