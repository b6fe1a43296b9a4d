// The soak bot.
#include "app/bot.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include "app/driver.h"
#include "app/monkey.h"
#include "app/options.h"
#include "app/recorder.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace app {

namespace {

// Steps the bot may spend on one round, from its start to the results
// screen, before it calls itself stuck (ten minutes of game time).
constexpr long long kRoundBudgetSteps = 36000;

// Buttons that move the bot on towards the next round, in the order tried.
const char* const kForward[] = {"skip_btn.png", "arrow2_btn.png", "play_btn.png", "play2btn.png"};

// Finds the line that starts with the name and a colon, so a longer key with the same beginning
// does not match. atol skips the blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120. An
// unreadable file or an absent key gives 0.
long statusField(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
    return 0;
}

// Holds the game and the driver for one soak run. game_ is declared before driver_, so the driver,
// whose hooks call into game_, is destroyed first. The options are held by reference and must
// outlive the bot.
class Bot {
public:
    explicit Bot(const Options& o) : o_(o) {}
    int run();

private:
    bool command(const std::string& line);
    bool playMove();
    bool pressForward();
    bool chainFrom(int c, int r, int kind, std::vector<std::pair<int, int>>& path);
    void report(long long round) const;

    const Options& o_;
    AppDelegate game_;
    std::unique_ptr<ScriptDriver> driver_;
    // Borrowed: run() hands the recorder itself to the director. It must be set before the first
    // command().
    engine::RecordingAudio* audio_ = nullptr;
    // The cell index at which the next search for a chain begins. It is unsigned, so it may wrap
    // around without harm.
    unsigned start_ = 0;
};

// Sends one script line through the same parser and driver as a script file. Only the first parsed
// command runs, so a line must hold just one. False means a line that does not parse or a run that
// is over, and callers pass it up until run() leaves its loop.
bool Bot::command(const std::string& line) {
    std::vector<Command> parsed;
    std::string error;
    if (!parseScript(line, parsed, error)) return false;
    DriverResult result;
    bool alive = driver_->step(parsed[0], result);
    // The recorder's list would otherwise grow with every sound and show up in the memory figures
    // this run reports.
    audio_->clearCalls();
    return alive;
}

// Depth-first search with path as its stack. On success path holds three cells in drag order; on
// failure the cell added here is popped again, so the caller finds path as it was. With (2,3),
// (3,3) and (3,4) alike and no other match, a start at (2,3) takes (3,3), rejects (2,3) as seen,
// and ends on (3,4).
bool Bot::chainFrom(int c, int r, int kind, std::vector<std::pair<int, int>>& path) {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    path.push_back({c, r});
    if (path.size() >= 3) return true;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& s : steps) {
        int nc = c + s[0], nr = r + s[1];
        if (nc < 0 || nr < 0 || nc >= InGameMainLayer::kColumns ||
            nr >= InGameMainLayer::kVisibleRows)
            continue;
        Box* b = layer->board[nc][nr];
        if (!b || b->kind != kind) continue;
        // Without this test a pair would pass as a chain by stepping back: A, B, A.
        bool seen = false;
        for (auto& p : path) seen |= p.first == nc && p.second == nr;
        if (!seen && chainFrom(nc, nr, kind, path)) return true;
    }
    path.pop_back();
    return false;
}

// A drag through the first chain of three like colours from a moving start.
bool Bot::playMove() {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    int cells = InGameMainLayer::kColumns * InGameMainLayer::kVisibleRows;
    for (int i = 0; i < cells; ++i) {
        // Visits each visible cell once, beginning at start_ and wrapping at the end. Indexes run
        // along a row first, so index kColumns is column 0 of row 1.
        int at = int((start_ + unsigned(i)) % unsigned(cells));
        int c = at % InGameMainLayer::kColumns, r = at / InGameMainLayer::kColumns;
        Box* b = layer->board[c][r];
        std::vector<std::pair<int, int>> path;
        // Testing the kind of the first cell is enough for the whole chain, since chainFrom() adds
        // only cells of that same kind.
        if (!b || b->kind < 1 || b->kind > 4 || !chainFrom(c, r, b->kind, path)) continue;
        // Moves on from the previous start, not from the cell found: 0, 7, 14 and so on, modulo
        // the cell count when used.
        start_ += 7;
        std::string line = "drag";
        for (auto& [pc, pr] : path) {
            engine::Vec2 p;
            cellCentre(pc, pr, p);
            line += " " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
        }
        return command(line) && command("wait 0.3");
    }
    // No chain on the board: game time still passes, so the step budget in run() ends a board that
    // stays this way.
    return command("wait 0.3");
}

// Does at most one press per call and then waits, so run() looks at the screens afresh before the
// next choice.
bool Bot::pressForward() {
    std::set<std::string> shown = screensShown();
    if (shown.count("LifeOverPopup")) {
        // No lives: let the clock give them back, then close the popup.
        if (!command("clock +3600")) return false;
        for (const ButtonSpot& b : visibleButtons())
            if (b.image == "close_btn.png")
                return command("tap " + std::to_string(int(b.rect.midX())) + " " +
                               std::to_string(int(b.rect.midY()))) &&
                       command("wait 1.1");
    }
    std::vector<ButtonSpot> buttons = visibleButtons();
    // The name decides before the drawing order: a visible skip button is pressed even when a play
    // button lies in front of it.
    for (const char* want : kForward) {
        // The last one drawn is the front-most (a popup's play over the menu's).
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            if (it->image == want)
                return command("tap " + std::to_string(int(it->rect.midX())) + " " +
                               std::to_string(int(it->rect.midY()))) &&
                       command("wait 0.5");
    }
    return command("wait 0.25");
}

void Bot::report(long long round) const {
    MemoryUse m = memoryUse();
    std::printf("bot: round %lld: peak RSS (VmHWM) %ld kB, RSS (VmRSS) %ld kB\n", round, m.peakKb,
                m.residentKb);
    // Output to a pipe or file is buffered, so without the flush the round 100 figures could stay
    // unseen until the end.
    std::fflush(stdout);
}

int Bot::run() {
    engine::setLogSink([](const std::string&) {});
    setUpQuietServices();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. The recorder is
    // in place before the launch, so sounds played at launch reach it too.
    auto audio = std::make_unique<engine::RecordingAudio>();
    audio_ = audio.get();
    engine::Director::get().setAudio(std::move(audio));
    game_.applicationDidFinishLaunching();
    AppHooks hooks{[this] { game_.applicationDidEnterBackground(); },
                   [this] { game_.applicationWillEnterForeground(); }};
    driver_ = std::make_unique<ScriptDriver>(hooks, audio_, nullptr);
    driver_->start();

    long long rounds = 0;
    long peakAt100 = 0;
    bool onResults = false;
    uint64_t roundStart = engine::Director::get().steps();
    while (rounds < o_.botRounds) {
        std::set<std::string> shown = screensShown();
        bool results = shown.count("GameOverLayer") > 0;
        // Counts a round only when the results screen appears, not on each pass that still sees
        // it: no, yes, yes, no is one round.
        if (results && !onResults) {
            ++rounds;
            roundStart = engine::Director::get().steps();
            if (rounds == 100) {
                report(rounds);
                peakAt100 = memoryUse().peakKb;
            }
            if (rounds == o_.botRounds) break;
            if (!command("clock +1800")) break;
        }
        onResults = results;
        if (engine::Director::get().steps() - roundStart > uint64_t(kRoundBudgetSteps)) {
            std::string names;
            for (const std::string& s : shown) names += " " + s;
            // rounds counts finished rounds, so the one in progress is the next number.
            std::fprintf(stderr, "bot: stuck in round %lld on:%s\n", rounds + 1, names.c_str());
            return 1;
        }
        GameScene* g = GameScene::sharedScene();
        // Drags are made only while the round takes input; otherwise pressForward() presses a
        // button or lets a little time pass.
        bool play = InGameMainLayer::sharedScene() && g && g->roundInProgress &&
                    MySingleton::sharedGameManager()->inputEnabled;
        if (!(play ? playMove() : pressForward())) break;
    }
    report(rounds);
    game_.applicationWillTerminate();
    // Fewer rounds than asked for means the loop was left because a command returned false.
    if (rounds < o_.botRounds) {
        std::fprintf(stderr, "bot: the game ended after %lld rounds\n", rounds);
        return 1;
    }
    // Zero when the run never reached round 100, and then there is no base to compare with. VmHWM
    // is a high-water mark, so a growth of 0 means the peak of round 100 was not passed.
    if (peakAt100) {
        long growth = memoryUse().peakKb - peakAt100;
        std::printf("bot: peak RSS grew by %ld kB from round 100 to round %lld\n", growth, rounds);
    }
    return 0;
}

}  // namespace

MemoryUse memoryUse() { return {statusField("VmHWM"), statusField("VmRSS")}; }

int runBot(const Options& o) {
    Bot bot(o);
    return bot.run();
}

}  // namespace app
