// The monkey driver and the game's invariants.
#include "app/monkey.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "app/driver.h"
#include "app/dump.h"
#include "app/host.h"
#include "app/options.h"
#include "app/recorder.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/GameOverLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/screens/PauseLayer.h"
#include "game/shell/AppDelegate.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"
#include "game/shell/PlayerRecord.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define GLOAM_HAS_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define GLOAM_HAS_SANITIZER 1
#endif
#endif
#ifdef GLOAM_HAS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

// The C library's generator before anyone seeds it: a new process starts there.
constexpr uint64_t kUnseededRand48 = 0x1234ABCD330EULL;
constexpr size_t kLogLines = 400;
// Events on the same screens after which the game counts as stuck.
constexpr long long kStuckEvents = 5000;

// ---- Screens ----

const char* const kScreenClasses[] = {
    "MenuLayer",     "InGameMainLayer",  "PauseLayer",        "GameOverLayer",
    "SettingLayer",  "backBuutonCallLayer", "InventoryLayer", "InappPurchaseLayer",
    "InstructionsLayer", "AboutLayer",
};

bool isScreenClass(const std::string& name) {
    for (const char* s : kScreenClasses)
        if (name == s) return true;
    return false;
}

// The popups are tagged children of the screen that shows them: the
// life-less message is tag 202, the life-over message tag 302 (a label); the
// power-up popup's first tile is tag 302 too (a sprite).
void popupsOf(const engine::Node* host, std::set<std::string>& out) {
    if (!dynamic_cast<const MenuLayer*>(host) && !dynamic_cast<const GameOverLayer*>(host) &&
        !dynamic_cast<const PauseLayer*>(host))
        return;
    if (dynamic_cast<engine::Label*>(host->getChildByTag(202))) out.insert("LifeLessPopup");
    if (engine::Node* n = host->getChildByTag(302)) {
        if (dynamic_cast<engine::Label*>(n)) out.insert("LifeOverPopup");
        else out.insert("PowerUpPopup");
    }
}

void screensInto(const engine::Node* n, std::set<std::string>& out,
                 std::map<std::string, int>* counts) {
    std::string name = n->className();
    if (isScreenClass(name)) {
        out.insert(name);
        if (counts) ++(*counts)[name];
    }
    popupsOf(n, out);
    for (const engine::Node* child : n->getChildren()) screensInto(child, out, counts);
}

void buttonsInto(const engine::Node* n, std::vector<ButtonSpot>& out) {
    if (!n->isVisible()) return;
    if (auto* menu = dynamic_cast<const engine::Menu*>(n)) {
        if (!menu->isEnabled()) return;
        engine::Affine toWorld = menu->nodeToWorldTransform();
        for (const engine::Node* child : menu->getChildren()) {
            auto* b = dynamic_cast<const engine::ImageButton*>(child);
            if (!b || !b->isVisible() || !b->isEnabled()) continue;
            std::string image = b->frameName().empty() ? b->imageName() : b->frameName();
            out.push_back({image, toWorld.applyRect(b->boundingBox())});
        }
        return;
    }
    for (const engine::Node* child : n->getChildren()) buttonsInto(child, out);
}

// ---- The record ----

std::string intValue(long long v) { return "i:" + std::to_string(v); }
std::string boolValue(bool v) { return v ? "b:1" : "b:0"; }

std::string valueOr(const engine::SettingsStore::Values& v, const std::string& key) {
    auto it = v.find(key);
    return it == v.end() ? "(none)" : it->second;
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

std::set<std::string> screensShown() {
    std::set<std::string> out;
    engine::Scene* scene = engine::Director::get().runningScene();
    if (!scene) return out;
    if (GameScene* game = GameScene::sharedScene()) {
        for (const engine::Node* child : game->getChildren())
            if (child->imageName() == "logo-screen.png") out.insert("Splash");
    }
    screensInto(scene, out, nullptr);
    return out;
}

const std::vector<std::string>& allScreens() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v = {"Splash"};
        for (const char* s : kScreenClasses) v.push_back(s);
        v.push_back("LifeLessPopup");
        v.push_back("LifeOverPopup");
        v.push_back("PowerUpPopup");
        return v;
    }();
    return all;
}

std::vector<ButtonSpot> visibleButtons() {
    std::vector<ButtonSpot> out;
    if (engine::Scene* scene = engine::Director::get().runningScene()) buttonsInto(scene, out);
    return out;
}

bool cellCentre(int column, int row, engine::Vec2& out) {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    if (!layer) return false;
    engine::Size tile(62, 62);
    for (int c = 0; c < InGameMainLayer::kColumns; ++c)
        if (Box* b = layer->board[c][0]) tile = b->getContentSize();
    out = layer->convertToWorldSpace(layer->cellPosition(column, row, tile));
    return true;
}

engine::SettingsStore::Values recordInMemory() {
    engine::SettingsStore::Values v;
    GameScene* g = GameScene::sharedScene();
    if (!g) return v;
    for (const RecordField& f : kRecordFields) {
        int64_t stored = f.stored(*g);
        v[f.key] = f.type == RecordField::Type::Bool ? boolValue(stored != 0) : intValue(stored);
    }
    return v;
}

// ---- GameChecker ----

void GameChecker::attach() {
    // Lives below zero read from a save are taken as they are, and the menu's
    // Play turns them into 0; play itself never takes them below zero.
    engine::SettingsStore& store = engine::Director::get().store();
    // The game holds the stored lives at the int range.
    int64_t stored = std::clamp<int64_t>(store.getInt("Life", 0), INT_MIN, INT_MAX);
    lifeFloor_ = store.getInt("GameRounds", 0) ? static_cast<int>(std::min<int64_t>(0, stored)) : 0;
    flushed_ = false;
    saveError_.clear();
    dumpedAt_ = engine::Director::get().steps();
    engine::Director::get().store().setFlushObserver(
        [this](const engine::SettingsStore::Values& v) { onFlush(v); });
}

void GameChecker::detach() { engine::Director::get().store().setFlushObserver({}); }

void GameChecker::onFlush(const engine::SettingsStore::Values& values) {
    flushed_ = true;
    lastFlush_ = values;
    // The first-run record is flushed before memory is filled, and keeps
    // GameRounds 0 in the store until the first real save.
    if (valueOr(values, "GameRounds") == "i:0" || !saveError_.empty()) return;
    ++saves_;
    engine::SettingsStore::Values memory = recordInMemory();
    for (const auto& [key, value] : memory) {
        // A key the store lacks reads back as 0 or false.
        std::string stored = valueOr(values, key);
        if (stored == "(none)") stored = value[0] == 'b' ? "b:0" : "i:0";
        if (stored != value) {
            saveError_ = "save " + std::to_string(saves_) + ": the store holds " + key + "=" +
                         stored + ", the record in memory " + value;
            return;
        }
    }
}

std::string GameChecker::checkDisk() {
    if (!flushed_) return {};
    flushed_ = false;
    engine::SettingsStore& store = engine::Director::get().store();
    store.sync();
    std::string text;
    if (!readWholeFile(store.path(), text)) return "the save file " + store.path() + " is missing";
    engine::SettingsStore::Values onDisk;
    if (!engine::SettingsStore::parse(text, onDisk)) return "the save file does not read back";
    for (const auto& [key, value] : recordInMemory()) {
        std::string disk = valueOr(onDisk, key), flushed = valueOr(lastFlush_, key);
        if (disk != flushed)
            return "the save file holds " + key + "=" + disk + ", the last flush wrote " + flushed;
    }
    return {};
}

std::string GameChecker::checkRoot() const {
    engine::Scene* scene = engine::Director::get().runningScene();
    GameScene* game = GameScene::sharedScene();
    if (!scene || !game) return "no running scene or no root layer";
    if (scene->getChildren().size() != 1 || scene->getChildren()[0] != game)
        return "the scene holds " + std::to_string(scene->getChildren().size()) +
               " children, not just the root layer";
    int full = 0;
    bool splash = false;
    for (const engine::Node* child : game->getChildren()) {
        if (dynamic_cast<const MenuLayer*>(child) || dynamic_cast<const InGameMainLayer*>(child))
            ++full;
        if (child->imageName() == "logo-screen.png") splash = true;
    }
    if (full > 1 || (full == 0 && !splash))
        return "the root layer shows " + std::to_string(full) + " full screens";
    std::set<std::string> names;
    std::map<std::string, int> counts;
    screensInto(scene, names, &counts);
    for (const auto& [name, n] : counts)
        if (n > 1) return std::to_string(n) + " " + name + " screens at once";
    // A paused game only the pause screen can resume.
    if (engine::Director::get().isPaused() && !counts.count("PauseLayer"))
        return "the game is paused with no pause screen to resume it";
    return {};
}

std::string GameChecker::checkRecord() const {
    GameScene* g = GameScene::sharedScene();
    if (g->global_TotalCoins < 0) return "coins negative: " + std::to_string(g->global_TotalCoins);
    if (g->global_GoldBricks < 0) return "bricks negative: " + std::to_string(g->global_GoldBricks);
    if (g->global_Life < lifeFloor_)
        return "lives negative: " + std::to_string(g->global_Life) + " (the save at launch held " +
               std::to_string(lifeFloor_) + " or more)";
    return {};
}

// The idle menu shows the record's coins and lives.
std::string GameChecker::checkMenu() const {
    GameScene* g = GameScene::sharedScene();
    MenuLayer* menu = nullptr;
    for (engine::Node* child : g->getChildren())
        if (auto* m = dynamic_cast<MenuLayer*>(child)) menu = m;
    if (!menu || screensShown() != std::set<std::string>{"MenuLayer"}) return {};
    if (menu->coinsLabel && menu->coinsLabel->getString() != std::to_string(g->global_TotalCoins))
        return "the menu shows " + menu->coinsLabel->getString() + " coins, the record holds " +
               std::to_string(g->global_TotalCoins);
    engine::Label* lives = g->livesLabel.get();
    std::string want = "x " + std::to_string(g->global_Life);
    if (!g->global_InfiniteLife && lives && lives->getParent() == menu &&
        lives->getString() != want)
        return "the menu shows lives '" + lives->getString() + "', the record holds " +
               std::to_string(g->global_Life);
    return {};
}

std::string GameChecker::checkBoard() const {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    GameScene* g = GameScene::sharedScene();
    if (!layer || !g->roundInProgress) return {};
    ++boardChecks_;
    for (int c = 0; c < InGameMainLayer::kColumns; ++c)
        for (int r = 0; r < InGameMainLayer::kRows; ++r) {
            Box* b = layer->board[c][r];
            if (!b)
                return "board cell (" + std::to_string(c) + ", " + std::to_string(r) +
                       ") empty after a touch end";
            if (b->getParent() != layer)
                return "board cell (" + std::to_string(c) + ", " + std::to_string(r) +
                       ") holds a tile that is not on the board";
        }
    return {};
}

// A frame as the window would draw it, and now and then the state dump, so
// the sanitizers see those walks over every state play reaches.
void GameChecker::drawAndDescribe() {
    engine::Director& d = engine::Director::get();
    d.draw(frame_);
    if (d.steps() - dumpedAt_ >= kDumpEverySteps) {
        dumpedAt_ = d.steps();
        dumpBytes_ += stateDump(nullptr, nullptr).size();
    }
}

std::string GameChecker::check(bool touchEnded) {
    if (!saveError_.empty()) return saveError_;
    if (std::string e = checkDisk(); !e.empty()) return e;
    if (engine::Director::get().hasEnded()) return {};
    if (std::string e = checkRoot(); !e.empty()) return e;
    drawAndDescribe();
    if (std::string e = checkRecord(); !e.empty()) return e;
    if (std::string e = checkMenu(); !e.empty()) return e;
    if (touchEnded)
        if (std::string e = checkBoard(); !e.empty()) return e;
    return {};
}

// ---- Services ----

void setUpQuietServices() {
    engine::HostRegistry& registry = engine::Director::get().host();
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods)
        registry.add(m.cls, m.method, m.signature, [](const std::vector<std::string>&) {});
}

namespace {

// The last log lines, written beside a failure.
std::deque<std::string>& logTail() {
    static std::deque<std::string> lines;
    return lines;
}

void keepLogInMemory(bool alsoStderr) {
    engine::setLogSink([alsoStderr](const std::string& line) {
        std::deque<std::string>& tail = logTail();
        tail.push_back(line);
        if (tail.size() > kLogLines) tail.pop_front();
        if (alsoStderr) std::fprintf(stderr, "%s\n", line.c_str());
    });
}

bool touchEnds(const Command& c) {
    return c.kind == Command::Kind::Tap || c.kind == Command::Kind::Drag ||
           c.kind == Command::Kind::Up;
}

// The seed's own generator (splitmix64): the same events on every machine.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t state_;
};

std::string pointText(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

class Monkey {
public:
    Monkey(const Options& o, std::string dataDir);
    int run();

private:
    void launch();
    std::string nextEvent();
    std::string boardDrag();
    std::string buttonTap();
    std::string randomPoint();
    std::string waitEvent(bool inPlay);
    std::string clockJump();
    std::string heldEvent();
    bool inPlay() const;
    int fail(long long event, const std::string& message);
    void writeFailure(long long event, const std::string& message);
    // False when the same screens have been up too long: the game is stuck.
    bool countVisits();
    void printSummary(double seconds) const;

#ifdef GLOAM_HAS_SANITIZER
    static void onSanitizerDeath();
#endif
    static Monkey* current_;

    const Options& o_;
    std::string dataDir_, outDir_;
    Dice dice_;
    AppDelegate game_;
    GameChecker checker_;
    std::unique_ptr<ScriptDriver> driver_;
    engine::RecordingAudio* audio_ = nullptr;
    // What a replay needs: the save the last launch read, its clock, the
    // events since.
    std::string launchSave_;
    bool launchSaveExists_ = false;
    double launchClock_ = 0;
    std::string script_;
    long long event_ = 0, launchEvent_ = 0;  // launchEvent_: the last event before that launch
    int heldEvents_ = 0;
    engine::Vec2 heldAt_;
    long long launches_ = 0;
    std::set<std::string> shown_;
    long long sameScreens_ = 0;
    std::string launchError_;
    std::map<std::string, long long> visits_;
};

Monkey* Monkey::current_ = nullptr;

Monkey::Monkey(const Options& o, std::string dataDir)
    : o_(o), dataDir_(std::move(dataDir)), outDir_(o.out.empty() ? dataDir_ : o.out),
      dice_(o.monkeySeed) {}

}  // namespace

std::string compareWithSaved(const engine::SettingsStore::Values& saved) {
    if (saved.empty() || valueOr(saved, "GameRounds") == "i:0") return {};
    for (const auto& [key, value] : recordInMemory()) {
        if (key == "Life" || key == "StartTime") continue;
        if (valueOr(saved, key) != value)
            return "after a new launch the record holds " + key + "=" + value +
                   ", the last run saved " + valueOr(saved, key);
    }
    return {};
}

namespace {

void Monkey::launch() {
    engine::Director& d = engine::Director::get();
    if (launches_ > 0) {
        // What a new process would have: a fresh engine, the store read back
        // from its file, the round state and the random source at their start.
        game_.applicationWillTerminate();
        checker_.detach();
        d.reset();
        if (d.isPaused()) d.resume();
        if (!d.isAnimating()) d.startAnimation();
        std::string path = d.store().path();
        d.store().close();
        d.setStore(std::make_unique<engine::SettingsStore>(path));
        engine::SpriteFrameCache::get().clear();
        MySingleton::sharedGameManager()->reset();
        engine::setRand48State(kUnseededRand48);
    }
    ++launches_;
    auto audio = std::make_unique<engine::RecordingAudio>();
    audio_ = audio.get();
    d.setAudio(std::move(audio));
    launchSaveExists_ = readWholeFile(d.store().path(), launchSave_);
    engine::SettingsStore::Values saved;
    if (launchSaveExists_) engine::SettingsStore::parse(launchSave_, saved);
    launchClock_ = engine::WallClock::now();
    launchEvent_ = event_ > 0 ? event_ - 1 : 0;
    script_.clear();
    shown_.clear();
    checker_.attach();
    game_.applicationDidFinishLaunching();
    launchError_ = compareWithSaved(saved);
    AppHooks hooks{[this] { game_.applicationDidEnterBackground(); },
                   [this] { game_.applicationWillEnterForeground(); }};
    driver_ = std::make_unique<ScriptDriver>(hooks, audio_, nullptr);
    driver_->start();
}

bool Monkey::inPlay() const {
    GameScene* g = GameScene::sharedScene();
    return InGameMainLayer::sharedScene() && g && g->roundInProgress &&
           MySingleton::sharedGameManager()->inputEnabled;
}

std::string Monkey::randomPoint() {
    int height = int(engine::Director::get().winSize().height);
    return pointText(dice_.between(0, 479), dice_.between(0, height - 1));
}

std::string Monkey::boardDrag() {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    int c = dice_.below(InGameMainLayer::kColumns), r = dice_.below(InGameMainLayer::kVisibleRows);
    auto kindAt = [&](int cc, int rr) {
        Box* b = layer ? layer->board[cc][rr] : nullptr;
        return b ? b->kind : -1;
    };
    int kind = kindAt(c, r);
    std::vector<std::pair<int, int>> path = {{c, r}};
    int length = dice_.between(1, 7);
    bool loose = dice_.chance(0.1);  // diagonals and back-steps too
    for (int i = 0; i < length; ++i) {
        std::vector<std::pair<int, int>> same, any;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((dc == 0) == (dr == 0) && !(loose && dc && dr)) continue;
                int nc = c + dc, nr = r + dr;
                if (nc < 0 || nr < 0 || nc >= InGameMainLayer::kColumns ||
                    nr >= InGameMainLayer::kVisibleRows)
                    continue;
                bool seen = false;
                for (auto& p : path) seen |= p.first == nc && p.second == nr;
                if (seen && !loose) continue;
                any.push_back({nc, nr});
                if (kindAt(nc, nr) == kind) same.push_back({nc, nr});
            }
        if (any.empty()) break;
        auto& pick = (!same.empty() && dice_.chance(0.85)) ? same : any;
        auto next = pick[size_t(dice_.below(int(pick.size())))];
        c = next.first;
        r = next.second;
        path.push_back(next);
    }
    std::string line = path.size() == 1 ? "tap" : "drag";
    for (auto& [pc, pr] : path) {
        engine::Vec2 p;
        if (!cellCentre(pc, pr, p)) p = {240, 400};
        line += " " + pointText(int(std::lround(p.x)) + dice_.between(-12, 12),
                                int(std::lround(p.y)) + dice_.between(-12, 12));
    }
    return line;
}

std::string Monkey::buttonTap() {
    std::vector<ButtonSpot> buttons = visibleButtons();
    if (buttons.empty()) return "tap " + randomPoint();
    const ButtonSpot* pick = &buttons[size_t(dice_.below(int(buttons.size())))];
    // Quitting starts the game afresh, far from the screens deep in a long
    // run: on the quit confirmation the monkey mostly says No.
    for (const ButtonSpot& spot : buttons)
        if (spot.image == "no-inactive.png" && dice_.chance(0.8)) pick = &spot;
    if (pick->image == "yes-inactive.png" && !dice_.chance(0.2))
        pick = &buttons[size_t(dice_.below(int(buttons.size())))];
    const ButtonSpot& b = *pick;
    // Somewhere inside, off the edges.
    auto inside = [&](float lo, float size) {
        int a = int(std::ceil(lo + size * 0.15f)), z = int(std::floor(lo + size * 0.85f));
        return z < a ? int(std::lround(lo + size / 2)) : dice_.between(a, z);
    };
    return "tap " + pointText(inside(b.rect.minX(), b.rect.size.width),
                              inside(b.rect.minY(), b.rect.size.height));
}

std::string Monkey::waitEvent(bool play) {
    int steps;
    double roll = dice_.unit();
    if (roll < 0.75) steps = dice_.between(1, play ? 60 : 120);
    else if (roll < 0.97) steps = dice_.between(60, play ? 600 : 1800);
    else steps = dice_.between(1800, play ? 3600 : 20000);
    std::string line = waitLine(uint64_t(steps));
    line.pop_back();
    return line;
}

std::string Monkey::clockJump() {
    double roll = dice_.unit();
    int seconds;
    if (roll < 0.7) seconds = dice_.between(1, 200);
    else if (roll < 0.95) seconds = dice_.between(200, 3600);
    else seconds = dice_.between(3600, 200000);
    bool back = dice_.chance(0.4);
    return std::string("clock ") + (back ? "-" : "+") + std::to_string(seconds);
}

std::string Monkey::heldEvent() {
    --heldEvents_;
    if (heldEvents_ <= 0) return "up " + pointText(int(heldAt_.x), int(heldAt_.y));
    if (dice_.chance(0.3)) return waitEvent(true);
    heldAt_ = {float(std::clamp(int(heldAt_.x) + dice_.between(-70, 70), 0, 479)),
               float(std::clamp(int(heldAt_.y) + dice_.between(-70, 70), 0, 799))};
    return "move " + pointText(int(heldAt_.x), int(heldAt_.y));
}

std::string Monkey::nextEvent() {
    if (heldEvents_ > 0) return heldEvent();
    if (driver_->inBackground()) {
        double roll = dice_.unit();
        if (roll < 0.6) return "foreground";
        if (roll < 0.85) return waitEvent(false);
        return clockJump();
    }
    bool play = inPlay();
    bool board = InGameMainLayer::sharedScene() != nullptr;
    // Weights: board, button, random tap, random drag, held touch, back,
    // background, clock, wait.
    double w[9];
    if (play) {
        double v[9] = {70, 3, 3, 1, 3, 0.6, 0.6, 1.2, 14};
        std::copy(v, v + 9, w);
    } else {
        double v[9] = {board ? 4.0 : 0.0, 55, 5, 3, 2, 7, 3, 5, 16};
        std::copy(v, v + 9, w);
    }
    double total = 0;
    for (double x : w) total += x;
    double roll = dice_.unit() * total;
    int pick = 0;
    while (pick < 8 && roll >= w[pick]) roll -= w[pick++];
    switch (pick) {
    case 0: return boardDrag();
    case 1: return buttonTap();
    case 2: return "tap " + randomPoint();
    case 3: return "drag " + randomPoint() + " " + randomPoint() + " " + randomPoint();
    case 4: {
        heldEvents_ = dice_.between(1, 5);
        std::string at = board && dice_.chance(0.7) ? boardDrag() : "tap " + randomPoint();
        // The first point of that gesture is where the finger goes down.
        std::istringstream in(at);
        std::string word;
        int x = 240, y = 400;
        in >> word >> x >> y;
        heldAt_ = {float(x), float(y)};
        return "down " + pointText(x, y);
    }
    case 5: return "back";
    case 6: return "background";
    case 7: return clockJump();
    default: return waitEvent(play);
    }
}

bool Monkey::countVisits() {
    std::set<std::string> now = screensShown();
    for (const std::string& s : now)
        if (!shown_.count(s)) ++visits_[s];
    sameScreens_ = now == shown_ ? sameScreens_ + 1 : 0;
    shown_ = std::move(now);
    // Every screen has a way out that a few hundred events find.
    return sameScreens_ < kStuckEvents;
}

void Monkey::writeFailure(long long event, const std::string& message) {
    fs::path dir = fs::path(outDir_) / ("monkey-" + std::to_string(o_.monkeySeed));
    std::error_code ec;
    fs::create_directories(dir / "data", ec);
    fs::remove(dir / "data" / "settings.dat", ec);
    if (launchSaveExists_) {
        std::ofstream save(dir / "data" / "settings.dat", std::ios::binary);
        save << launchSave_;
    }
    char clock[64];
    std::snprintf(clock, sizeof clock, "%.17g", launchClock_);
    std::string replayData = (dir / "replay-data").string();
    std::string command = "rm -rf " + replayData + " && cp -r " + (dir / "data").string() + " " +
                          replayData + " && gloamhollow --headless" + (o_.tall ? " --tall" : "") +
                          " --data-dir " + replayData + " --clock " + clock + " --script " +
                          (dir / "replay.script").string() + " --check";
    std::ofstream script(dir / "replay.script");
    script << "# monkey seed " << o_.monkeySeed << ", event " << event << " (event "
           << event - launchEvent_ << " of this script): " << message << "\n"
           << "# The events since the last launch; data/settings.dat is the save it read.\n"
           << "# Replay (--check stops at the same event with the same message):\n#   "
           << command << "\n"
           << script_ << "dump failure.json\n";
    std::ofstream log(dir / "log.txt");
    for (const std::string& line : logTail()) log << line << "\n";
    std::fprintf(stderr, "monkey: FAILED at seed %llu event %lld (event %lld of the replay): %s\n",
                 static_cast<unsigned long long>(o_.monkeySeed), event, event - launchEvent_,
                 message.c_str());
    std::fprintf(stderr, "monkey: replay written to %s; run:\n  %s\n", dir.string().c_str(),
                 command.c_str());
}

#ifdef GLOAM_HAS_SANITIZER
void Monkey::onSanitizerDeath() {
    if (current_) current_->writeFailure(current_->event_, "a sanitizer report (above)");
}
#endif

int Monkey::fail(long long event, const std::string& message) {
    writeFailure(event, message);
    return 1;
}

void Monkey::printSummary(double seconds) const {
    std::printf("monkey: seed %llu, %lld events, %lld launches, %lld saves and %lld boards "
                "checked, %.1f s\n",
                static_cast<unsigned long long>(o_.monkeySeed), event_, launches_,
                checker_.savesChecked(), checker_.boardsChecked(), seconds);
    std::printf("monkey: visits per screen:\n");
    std::string missing;
    for (const std::string& s : allScreens()) {
        auto it = visits_.find(s);
        long long n = it == visits_.end() ? 0 : it->second;
        std::printf("  %-20s %lld\n", s.c_str(), n);
        if (!n) missing += " " + s;
    }
    if (!missing.empty()) std::printf("monkey: not reached:%s\n", missing.c_str());
    else std::printf("monkey: every screen reached\n");
}

int Monkey::run() {
    keepLogInMemory(o_.verbose);
    setUpQuietServices();
    current_ = this;
#ifdef GLOAM_HAS_SANITIZER
    __sanitizer_set_death_callback(&Monkey::onSanitizerDeath);
#endif
    auto started = std::chrono::steady_clock::now();
    launch();
    bool relaunch = false;
    int code = launchError_.empty() ? 0 : fail(0, launchError_);
    for (event_ = 1; event_ <= o_.events && !code; ++event_) {
        if (relaunch) {
            launch();
            relaunch = false;
            if (!launchError_.empty()) {
                code = fail(event_, launchError_);
                break;
            }
        }
        std::string line = nextEvent();
        script_ += line + "\n";
        std::vector<Command> parsed;
        std::string error;
        if (!parseScript(line, parsed, error) || parsed.size() != 1) {
            code = fail(event_, "the monkey wrote a bad line '" + line + "': " + error);
            break;
        }
        DriverResult result;
        bool alive = driver_->step(parsed[0], result);
        audio_->clearCalls();
        if (result.exitCode) {
            code = fail(event_, result.error);
            break;
        }
        if (std::string e = checker_.check(touchEnds(parsed[0])); !e.empty()) {
            code = fail(event_, e);
            break;
        }
        if (!alive) {
            relaunch = true;
            continue;
        }
        if (!countVisits()) {
            std::string names;
            for (const std::string& n : shown_) names += " " + n;
            code = fail(event_,
                        "stuck for " + std::to_string(kStuckEvents) + " events on:" + names);
            break;
        }
    }
    if (event_ > o_.events) event_ = o_.events;
    if (!launchError_.empty() && launches_ == 1) event_ = 0;
    current_ = nullptr;
    checker_.detach();
    game_.applicationWillTerminate();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printSummary(seconds);
    return code;
}

}  // namespace

int runMonkey(const Options& o, const std::string& dataDir) {
    Monkey monkey(o, dataDir);
    return monkey.run();
}

int runCheckedScript(const std::vector<Command>& commands) {
    AppDelegate game;
    auto audio = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* recorded = audio.get();
    engine::Director::get().setAudio(std::move(audio));
    RecordingHost host;
    host.install(engine::Director::get().host());
    GameChecker checker;
    checker.attach();
    std::string text;
    engine::SettingsStore::Values saved;
    if (readWholeFile(engine::Director::get().store().path(), text))
        engine::SettingsStore::parse(text, saved);
    game.applicationDidFinishLaunching();
    if (std::string e = compareWithSaved(saved); !e.empty()) {
        std::fprintf(stderr, "check: FAILED at launch: %s\n", e.c_str());
        game.applicationWillTerminate();
        return 1;
    }
    AppHooks hooks{[&] { game.applicationDidEnterBackground(); },
                   [&] { game.applicationWillEnterForeground(); }};
    ScriptDriver driver(hooks, recorded, &host);
    driver.start();
    int code = 0;
    int event = 0;
    for (const Command& c : commands) {
        ++event;
        DriverResult result;
        bool alive = driver.step(c, result);
        if (result.exitCode) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            code = 1;
            break;
        }
        if (std::string e = checker.check(touchEnds(c)); !e.empty()) {
            std::fprintf(stderr, "check: FAILED at event %d (script line %d): %s\n", event, c.line,
                         e.c_str());
            code = 1;
            break;
        }
        if (!alive) break;
    }
    checker.detach();
    game.applicationWillTerminate();
    return code;
}

}  // namespace app
