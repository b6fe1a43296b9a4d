// A round played in the real window with --record replays headless to the
// same record and score: the window is driven by SDL events pushed into it
// (chains found on the live board), with a stall, a trip to the background
// in the middle of a gesture and a saved record to start from.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include "app/run.h"
#include "app/window.h"
#include "engine/engine.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/GameOverLayer.h"
#include "game/shell/GameScene.h"
#include "tests/window/display.h"

namespace fs = std::filesystem;
using testing_window::VirtualDisplay;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

engine::SettingsStore::Values savedRecord(const fs::path& path) {
    engine::SettingsStore::Values values;
    EXPECT_TRUE(engine::SettingsStore::parse(readAll(path), values)) << path;
    return values;
}

struct Cell {
    int c, r;
};

engine::Vec2 cellCentre(Cell cell) { return {57.0f + 62 * cell.c, 105.0f + 62 * cell.r}; }

// A plain tile at rest in its cell.
bool settled(InGameMainLayer* layer, int c, int r) {
    Box* b = layer->board[c][r];
    if (!b || !b->isVisible() || b->powerType != 0 || b->kind < 1 || b->kind > 4) return false;
    engine::Vec2 p = b->getPosition(), want = cellCentre({c, r});
    return std::abs(p.x - want.x) < 0.5f && std::abs(p.y - want.y) < 0.5f;
}

// A path of three or four neighbouring like tiles, or none.
std::vector<Cell> findChain(InGameMainLayer* layer) {
    using K = InGameMainLayer;
    for (int c = 0; c < K::kColumns; ++c)
        for (int r = 0; r < K::kVisibleRows; ++r)
            if (!settled(layer, c, r)) return {};
    std::vector<Cell> best;
    std::function<void(std::vector<Cell>&)> grow = [&](std::vector<Cell>& path) {
        if (path.size() > best.size() && path.size() >= 3) best = path;
        if (path.size() == 4) return;
        Cell last = path.back();
        const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
        for (int i = 0; i < 4 && best.size() < 4; ++i) {
            Cell n{last.c + dc[i], last.r + dr[i]};
            if (n.c < 0 || n.c >= K::kColumns || n.r < 0 || n.r >= K::kVisibleRows) continue;
            bool used = false;
            for (Cell p : path) used |= p.c == n.c && p.r == n.r;
            if (used || layer->board[n.c][n.r]->kind != layer->board[path[0].c][path[0].r]->kind) continue;
            path.push_back(n);
            grow(path);
            path.pop_back();
        }
    };
    for (int c = 0; c < K::kColumns && best.size() < 4; ++c)
        for (int r = 0; r < K::kVisibleRows && best.size() < 4; ++r) {
            std::vector<Cell> path{{c, r}};
            grow(path);
        }
    return best;
}

bool resultsShown() {
    for (engine::Node* n : GameScene::sharedScene()->getChildren())
        if (dynamic_cast<GameOverLayer*>(n)) return true;
    return false;
}

void pushWindowEvent(SDL_Window* window, Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window);
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Plays from launch to the results screen: one pushed event per frame, and
// only once the last one has reached the game (a step has run since).
class Player {
public:
    void frame(SDL_Window* window);
    int chains = 0, stalls = 0, trips = 0;
    bool done = false;
    int lastRoundScore = -1;

private:
    struct Action {
        std::function<void(SDL_Window*)> run;
        bool needsStep = true;    // the next one waits until a step has run
    };
    void tap(engine::Vec2 p);
    void drag(const std::vector<Cell>& path, bool leaveMidway);
    void after(double seconds) { waitUntil_ = steps() + uint64_t(seconds * 60); }
    static uint64_t steps() { return engine::Director::get().steps(); }
    std::deque<Action> actions_;
    uint64_t waitUntil_ = 0, lastAction_ = 0;
    bool needStep_ = false;
    enum { Splash, Round, Results } phase_ = Splash;
    uint64_t resultsAt_ = 0;
};

void Player::tap(engine::Vec2 p) {
    actions_.push_back({[p](SDL_Window* w) { testing_window::pushMouse(w, SDL_MOUSEBUTTONDOWN, p.x, p.y, 800); }});
    actions_.push_back({[p](SDL_Window* w) { testing_window::pushMouse(w, SDL_MOUSEBUTTONUP, p.x, p.y, 800); }});
}

void Player::drag(const std::vector<Cell>& path, bool leaveMidway) {
    engine::Vec2 first = cellCentre(path[0]);
    actions_.push_back(
        {[first](SDL_Window* w) { testing_window::pushMouse(w, SDL_MOUSEBUTTONDOWN, first.x, first.y, 800); }});
    for (size_t i = 1; i < path.size(); ++i) {
        engine::Vec2 p = cellCentre(path[i]);
        actions_.push_back({[p](SDL_Window* w) { testing_window::pushMouse(w, SDL_MOUSEMOTION, p.x, p.y, 800); }});
        if (leaveMidway && i == 1) {
            // The window loses the focus with the button held: the touch is
            // cancelled; a second away, then back to the pause screen.
            actions_.push_back({[](SDL_Window* w) { pushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST); }, false});
            actions_.push_back({[](SDL_Window*) { std::this_thread::sleep_for(std::chrono::seconds(1)); }, false});
            actions_.push_back({[](SDL_Window* w) { pushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED); }});
            return;
        }
    }
    engine::Vec2 last = cellCentre(path.back());
    actions_.push_back(
        {[last](SDL_Window* w) { testing_window::pushMouse(w, SDL_MOUSEBUTTONUP, last.x, last.y, 800); }});
}

void Player::frame(SDL_Window* window) {
    if (steps() < waitUntil_ || done) return;
    if (!actions_.empty()) {
        if (needStep_ && steps() == lastAction_) return;
        Action a = std::move(actions_.front());
        actions_.pop_front();
        a.run(window);
        needStep_ = a.needsStep;
        lastAction_ = steps();
        return;
    }
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    switch (phase_) {
    case Splash:
        if (steps() < 4 * 60) return;
        // A hitch of the machine on the menu: the window drops the time it
        // cannot catch up, so its wall clock is set again, three seconds on,
        // before the round seeds its board from it.
        ++stalls;
        actions_.push_back({[](SDL_Window*) { std::this_thread::sleep_for(std::chrono::seconds(3)); }, false});
        tap({250, 413});          // Play
        phase_ = Round;
        after(5);                 // the hint picture, the drop-in
        return;
    case Round: {
        if (resultsShown()) {
            phase_ = Results;
            after(12);            // the bar fills, any level popup
            return;
        }
        if (!layer || !layer->takesInput() || layer->roundSecond >= 56) return;
        std::vector<Cell> path = findChain(layer);
        if (path.empty()) return;
        bool leave = chains == 4 && trips == 0;
        drag(path, leave);
        if (leave) {
            ++trips;
            actions_.push_back({[this](SDL_Window*) { after(1.5); }, false});
            tap({345, 324});      // the pause screen's resume
        } else {
            ++chains;
        }
        after(1.2);
        return;
    }
    case Results:
        lastRoundScore = GameScene::sharedScene()->lastRoundScore;
        done = true;
        EXPECT_TRUE(testing_window::sendCloseRequest(window));
        return;
    }
}

}  // namespace

TEST(Window, ARecordedRoundReplaysHeadlessToTheSameRecordAndScore) {
    VirtualDisplay display;
    ASSERT_TRUE(display.start(1366, 768, false)) << display.error;
    char tmpl[] = "/tmp/gloam-replay-XXXXXX";
    fs::path work = mkdtemp(tmpl);
    fs::path data = work / "window", replayData = work / "replay";
    fs::create_directories(data);
    setenv("XDG_CONFIG_HOME", work.c_str(), 1);
    {
        // A player some rounds in, one life short of a new one coming back.
        engine::SettingsStore store((data / "settings.dat").string());
        for (auto [key, value] : {std::pair<const char*, int64_t>{"GameRounds", 8}, {"CurrentLevel", 2},
                                  {"Life", 6}, {"TotalCoins", 120}, {"CurrentLevelStarCount", 40}})
            store.setInt(key, value);
        store.setInt("StartTime", int64_t(std::time(nullptr)) - 170);
        store.flush();
        // The music turned down in an earlier session (thousandths).
        engine::SettingsStore prefs((data / "preferences.dat").string());
        prefs.setInt("MusicVolume", 400);
        prefs.flush();
    }

    Player player;
    int frames = 0;
    bool forced = false;
    app::setFrameHook([&](SDL_Window* window) {
        player.frame(window);
        // Five minutes at the most.
        if (++frames == 5 * 60 * 60) {
            forced = true;
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
    });
    std::string recording = (work / "round.script").string();
    std::vector<std::string> args = {"gloamhollow", "--data-dir", data.string(), "--record", recording,
                                     "--assets", GLOAM_TEST_ASSET_DIR};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ASSERT_EQ(app::runProgram(int(argv.size()), argv.data()), 0);
    app::setFrameHook({});
    ASSERT_FALSE(forced) << "the round did not reach the results screen";
    ASSERT_TRUE(player.done);
    EXPECT_GE(player.chains, 5);
    EXPECT_EQ(player.trips, 1);
    EXPECT_GT(player.lastRoundScore, 0);

    // The recording carries what the session read from outside.
    std::string text = readAll(recording);
    EXPECT_NE(text.find("\nrecord "), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("GameRounds=8"), std::string::npos);
    EXPECT_NE(text.find("\nvolume 0.4"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("\nclock ="), std::string::npos) << "no clock line after the stall";
    EXPECT_NE(text.find("\ncancel "), std::string::npos) << "the touch lost to the background";
    EXPECT_NE(text.find("\nbackground\n"), std::string::npos);

    // Replay it with the command its header gives, and a dump at the end.
    std::istringstream lines(text);
    std::string line, command;
    while (std::getline(lines, line))
        if (line.find("gloamhollow --headless") != std::string::npos) command = line.substr(line.find("gloamhollow"));
    ASSERT_FALSE(command.empty()) << text.substr(0, 400);
    std::string script = text.substr(0, text.rfind("quit\n")) + "dump " + (work / "replay.json").string() + "\nquit\n";
    std::ofstream(work / "replay.script") << script;
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = command.find(from);
        ASSERT_NE(at, std::string::npos) << command;
        command.replace(at, from.size(), to);
    };
    replace("gloamhollow", std::string(GLOAM_TEST_BINARY_DIR) + "/gloamhollow");
    replace(" DIR ", " " + replayData.string() + " ");
    replace(" FILE", " " + (work / "replay.script").string());
    // Headless, where there is no display.
    command = "env -u DISPLAY " + command + " --assets " + GLOAM_TEST_ASSET_DIR + " 2>" +
              (work / "replay.err").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << readAll(work / "replay.err");

    EXPECT_EQ(savedRecord(replayData / "settings.dat"), savedRecord(data / "settings.dat"));
    std::string dump = readAll(work / "replay.json");
    EXPECT_NE(dump.find("\"lastRoundScore\": " + std::to_string(player.lastRoundScore) + ","),
              std::string::npos)
        << "the window scored " << player.lastRoundScore;
    if (!HasFailure() && !std::getenv("GLOAM_KEEP")) fs::remove_all(work);
}
