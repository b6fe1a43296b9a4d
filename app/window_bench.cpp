// The window benchmark's log and player.
#include "app/window_bench.h"

#include <cstdarg>
#include <cstdlib>
#include <sys/resource.h>
#include "app/bot.h"
#include "app/monkey.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace app {

namespace {

// Buttons that lead on to the next round, in the order tried (as the soak bot).
const char* const kForward[] = {"skip_btn.png", "arrow2_btn.png", "play_btn.png", "play2btn.png"};

// The tour's buttons, in order: each of the menu's sub-screens and back
// (settings, instructions, credits, inventory, store), the first round
// paused and restarted, the next round's results left for the menu. The
// forward buttons do the rest between them (play, the popups, another round
// from the second results).
const char* const kTour[] = {"settings_btn_y01.png", "back_btn.png", "inst_btn.png",    "back_btn.png",
                             "credits_btn.png",      "back_btn.png", "inventory_btn.png", "menu_btn.png",
                             "shop_btn.png",         "back_btn.png", "pause_btn.png",   "replay_btn.png",
                             "menu_btn.png"};
// How long the first round is played before the tour pauses it.
constexpr uint64_t kPlayBeforePause = 120;   // director steps, 2 s
// How long the tour looks at a screen before it presses on (a player does).
constexpr uint64_t kLookAt = 30;   // 0.5 s

bool chainFrom(int c, int r, int kind, std::vector<std::pair<int, int>>& path) {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    path.push_back({c, r});
    if (path.size() >= 3) return true;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
        int nc = c + s[0], nr = r + s[1];
        if (nc < 0 || nr < 0 || nc >= InGameMainLayer::kColumns || nr >= InGameMainLayer::kVisibleRows) continue;
        Box* b = layer->board[nc][nr];
        if (!b || b->kind != kind) continue;
        bool seen = false;
        for (auto& p : path) seen |= p.first == nc && p.second == nr;
        if (!seen && chainFrom(nc, nr, kind, path)) return true;
    }
    path.pop_back();
    return false;
}

uint64_t stepsNow() { return engine::Director::get().steps(); }

}  // namespace

std::unique_ptr<WindowBench> WindowBench::fromEnvironment() {
    const char* log = std::getenv("GLOAM_BENCH_LOG");
    const char* play = std::getenv("GLOAM_BENCH_PLAY");
    const char* steps = std::getenv("GLOAM_BENCH_STEPS");
    const char* tour = std::getenv("GLOAM_BENCH_TOUR");
    const char* round = std::getenv("GLOAM_BENCH_ROUND");
    if (!(log && *log) && !(play && *play)) return nullptr;
    auto bench = std::unique_ptr<WindowBench>(new WindowBench);
    if (log && *log) bench->log_ = std::fopen(log, "w");
    bench->play_ = play && *play && std::string(play) != "0";
    bench->steps_ = steps ? std::max(0, std::atoi(steps)) : 0;
    if (bench->play_) bench->waitUntil_ = uint64_t(std::max(0, std::atoi(play)));
    if (bench->play_ && tour && *tour && std::string(tour) != "0")
        bench->tour_.assign(std::begin(kTour), std::end(kTour));
    if (bench->play_ && round) bench->roundSeconds_ = std::max(0, std::atoi(round));
    return bench;
}

WindowBench::~WindowBench() {
    if (log_) std::fclose(log_);
}

void WindowBench::note(const char* fmt, ...) {
    if (!log_) return;
    va_list args;
    va_start(args, fmt);
    std::vfprintf(log_, fmt, args);
    va_end(args);
}

void WindowBench::frameDone(double ms, bool drew) {
    double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    note("frame %.2f %.3f %d\n", t, ms, drew ? 1 : 0);
    if (t >= nextCpuAt_) {
        // The process's CPU time to the microsecond: /proc counts it in
        // 10 ms ticks, a quarter of a percent over a few seconds.
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        double us = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e6 + use.ru_utime.tv_usec + use.ru_stime.tv_usec;
        note("cpu %.2f %.0f\n", t, us);
        nextCpuAt_ = t + 250;
    }
    std::set<std::string> shown = screensShown();
    if (shown != screens_) {
        screens_ = shown;
        std::string names;
        for (const std::string& s : shown) names += " " + s;
        note("screens %.2f%s\n", t, names.c_str());
    }
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    bool over = layer && layer->roundOver;
    if (over && !roundOver_) note("timeup %.2f\n", t);
    roundOver_ = over;
    bool results = shown.count("GameOverLayer") > 0;
    if (results && !onResults_) {
        MemoryUse m = memoryUse();
        engine::TextureCache& images = engine::TextureCache::get();
        note("round %lld %.2f %ld %ld %zu %zu\n", ++rounds_, t, m.residentKb, m.peakKb, images.images(),
             images.decodedBytes() / 1024);
        if (log_) std::fflush(log_);
        // The lives come back while the next round is reached.
        if (play_) moveClock(1800);
    }
    onResults_ = results;
    // The tour ends in the round after its second results screen.
    if (play_ && !tourDone_ && rounds_ >= 2 && tour_.empty() &&
        shown.count("InGameMainLayer") && !results && GameScene::sharedScene() &&
        GameScene::sharedScene()->roundInProgress) {
        tourDone_ = true;
        note("tour done %.2f\n", t);
        if (log_) std::fflush(log_);
    }
}

void WindowBench::press(engine::Vec2 p) {
    plan_.push_back({engine::TouchPhase::Began, p});
    plan_.push_back({engine::TouchPhase::Ended, p});
}

bool WindowBench::planTour(const std::vector<ButtonSpot>& buttons) {
    if (tour_.empty()) return false;
    std::set<std::string> shown = screensShown();
    if (shown != lookedAt_) {
        lookedAt_ = shown;
        lookedSince_ = stepsNow();
    }
    if (tourPressed_ && shown != pressedOn_) {
        tour_.erase(tour_.begin());
        tourPressed_ = false;
        if (tour_.empty()) return false;
    }
    if (stepsNow() < lookedSince_ + kLookAt) return true;   // nothing pressed yet
    // The pause button is pressed once the round has been played a while.
    if (tour_.front() == "pause_btn.png" && stepsNow() < roundFrom_ + kPlayBeforePause) return false;
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->image != tour_.front()) continue;
        // Pressed again until taken: a screen can refuse presses while it opens.
        press({it->rect.midX(), it->rect.midY()});
        tourPressed_ = true;
        pressedOn_ = shown;
        return true;
    }
    return false;
}

void WindowBench::moveClock(double seconds) {
    clockShift_ += seconds;
    engine::WallClock::advance(seconds);
}

bool WindowBench::planMove() {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    int cells = InGameMainLayer::kColumns * InGameMainLayer::kVisibleRows;
    for (int i = 0; i < cells; ++i) {
        int at = int((startCell_ + unsigned(i)) % unsigned(cells));
        int c = at % InGameMainLayer::kColumns, r = at / InGameMainLayer::kColumns;
        Box* b = layer->board[c][r];
        std::vector<std::pair<int, int>> path;
        if (!b || b->kind < 1 || b->kind > 4 || !chainFrom(c, r, b->kind, path)) continue;
        startCell_ += 7;
        for (size_t k = 0; k < path.size(); ++k) {
            engine::Vec2 p;
            cellCentre(path[k].first, path[k].second, p);
            plan_.push_back({k == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, p});
            if (k + 1 == path.size()) plan_.push_back({engine::TouchPhase::Ended, p});
        }
        return true;
    }
    return false;
}

bool WindowBench::planForward() {
    std::vector<ButtonSpot> buttons = visibleButtons();
    bool noLives = screensShown().count("LifeOverPopup") > 0;
    if (noLives) moveClock(3600);
    if (planTour(buttons)) return true;
    for (const char* want : kForward) {
        // The last one drawn is the front-most (a popup's play over the menu's).
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
            if (it->image != want && !(noLives && it->image == "close_btn.png")) continue;
            press({it->rect.midX(), it->rect.midY()});
            return true;
        }
    }
    return false;
}

void WindowBench::play(const Touch& touch) {
    if (!play_ || stepsNow() < waitUntil_) return;
    if (next_ < plan_.size()) {
        touch(plan_[next_].phase, plan_[next_].point);
        if (++next_ == plan_.size()) {
            plan_.clear();
            next_ = 0;
            waitUntil_ = stepsNow() + 18;   // 0.3 s, as the soak bot waits
        }
        return;
    }
    GameScene* g = GameScene::sharedScene();
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    bool inRound = layer && g && g->roundInProgress && MySingleton::sharedGameManager()->inputEnabled;
    if (inRound && !roundFrom_) roundFrom_ = stepsNow();
    // A round's clock only goes up, so one behind is a round just begun.
    int from = InGameMainLayer::kRoundTicks - roundSeconds_;
    if (inRound && roundSeconds_ > 0 && layer->roundSecond < from) layer->roundSecond = from;
    // In a round the tour's pause button is the only one it presses.
    bool planned = false;
    if (inRound && !tour_.empty() && tour_.front() == "pause_btn.png") planned = planTour(visibleButtons());
    if (!planned) planned = inRound ? planMove() : planForward();
    if (!planned) waitUntil_ = stepsNow() + 15;
}

}  // namespace app
