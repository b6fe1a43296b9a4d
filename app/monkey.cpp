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
#include "app/failure_files.h"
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

// Events on the same screens after which the game counts as stuck.
constexpr long long kStuckEvents = 5000;

}  // namespace

// ---- Services ----

void setUpQuietServices() {
    // Gives each method of the bridge's table an empty handler, so the game can make its host
    // calls during a long run without effect and without a growing record.
    engine::HostRegistry& registry = engine::Director::get().host();
    for (const hostbridge::HostMethod& m : hostbridge::kHostMethods)
        registry.add(m.cls, m.method, m.signature, [](const std::vector<std::string>&) {});
}

namespace {

// True for commands that leave no finger on the screen. Down and move are left out because the
// touch is still going on; the checker is told which case it is.
bool touchEnds(const Command& c) {
    return c.kind == Command::Kind::Tap || c.kind == Command::Kind::Drag ||
           c.kind == Command::Kind::Up;
}

// The seed's own generator (splitmix64): the same events on every machine.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    // The state moves on by a fixed step and the result is mixed from it, so the whole event
    // sequence follows from the seed and the order of the draws. Adding or removing a draw
    // anywhere changes all events after it.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 0 or less it returns 0 without drawing a number.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    // Both ends are included: between(1, 6) is 1 + below(6).
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits, as many as a double holds exactly, give a value from 0 up to but not
    // including 1; so chance(0) is always false.
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t state_;
};

std::string pointText(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// Plays random events against the game in this process. Each turn of run asks nextEvent for one
// line of the script language, adds it to script_, parses it, has the driver perform it and lets
// the checker test the result. When the driver reports that the program has ended, the next turn
// calls launch, which imitates a new process and starts script_ again. A failure therefore needs
// only the events since the last launch, with the save and clock from that moment.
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
    // The sanitizer's callback is a plain function without an object, so it finds the running
    // monkey here; null outside run.
    static Monkey* current_;

    const Options& o_;
    std::string dataDir_, outDir_;
    Dice dice_;
    AppDelegate game_;
    GameChecker checker_;
    std::unique_ptr<ScriptDriver> driver_;
    // The director owns the audio object; this pointer is renewed by each launch along with it.
    engine::RecordingAudio* audio_ = nullptr;
    // What a replay needs: the save the last launch read, its clock, the
    // events since.
    std::string launchSave_;
    bool launchSaveExists_ = false;
    double launchClock_ = 0;
    std::string script_;
    long long event_ = 0, launchEvent_ = 0;  // launchEvent_: the last event before that launch
    // Events left in the current held touch, counting its final up; 0 means no finger is down.
    int heldEvents_ = 0;
    engine::Vec2 heldAt_;
    long long launches_ = 0;
    std::set<std::string> shown_;
    long long sameScreens_ = 0;
    // Empty when the game came up matching the save it read; run looks at it after each launch.
    std::string launchError_;
    std::map<std::string, long long> visits_;
};

Monkey* Monkey::current_ = nullptr;

Monkey::Monkey(const Options& o, std::string dataDir)
    : o_(o), dataDir_(std::move(dataDir)), outDir_(o.out.empty() ? dataDir_ : o.out),
      dice_(o.monkeySeed) {}

void Monkey::launch() {
    engine::Director& d = engine::Director::get();
    if (launches_ > 0) {
        // What a new process would have: a fresh engine, the store read back
        // from its file, the round state and the random source at their start.
        game_.applicationWillTerminate();
        checker_.detach();
        d.reset();
        // Undoes a paused or stopped state left by the last run, so the next one starts with the
        // director running.
        if (d.isPaused()) d.resume();
        if (!d.isAnimating()) d.startAnimation();
        // The path is copied first, since the store that knows it is closed and then replaced by
        // one reading the same file.
        std::string path = d.store().path();
        d.store().close();
        d.setStore(std::make_unique<engine::SettingsStore>(path));
        engine::SpriteFrameCache::get().clear();
        // These objects outlive a launch inside one process, so what they hold has to be put back
        // by hand.
        MySingleton::sharedGameManager()->reset();
        engine::setRand48State(engine::kUnseededRand48State);
    }
    ++launches_;
    auto audio = std::make_unique<engine::RecordingAudio>();
    audio_ = audio.get();
    d.setAudio(std::move(audio));
    // Must come before the game starts, because the game may write its save from then on. The same
    // bytes serve the comparison below and the replay folder; without a file, saved stays empty.
    launchSaveExists_ = readWholeFile(d.store().path(), launchSave_);
    engine::SettingsStore::Values saved;
    if (launchSaveExists_) engine::SettingsStore::parse(launchSave_, saved);
    launchClock_ = engine::WallClock::now();
    // On a relaunch event_ is already the number of the coming event: launching ahead of event 12
    // stores 11. The first launch stores 0.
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

// A board layer alone is not enough: a round must be in progress and input enabled. nextEvent
// picks its weights by this.
bool Monkey::inPlay() const {
    GameScene* g = GameScene::sharedScene();
    return InGameMainLayer::sharedScene() && g && g->roundInProgress &&
           MySingleton::sharedGameManager()->inputEnabled;
}

std::string Monkey::randomPoint() {
    int height = int(engine::Director::get().winSize().height);
    return pointText(dice_.between(0, 479), dice_.between(0, height - 1));
}

// Writes a drag over neighbouring cells that mostly follows boxes of one kind, so that many drags
// make sense as moves while some do not.
std::string Monkey::boardDrag() {
    InGameMainLayer* layer = InGameMainLayer::sharedScene();
    int c = dice_.below(InGameMainLayer::kColumns), r = dice_.below(InGameMainLayer::kVisibleRows);
    // An empty cell, or a board that is not there, has kind -1; empty cells therefore count as
    // alike.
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
                // Equal tests mean the centre or a diagonal: (1, 0) passes, (1, 1) passes only
                // when loose, and (0, 0) is always skipped.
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
        // Happens when the path has run into a corner of its own cells; what was gathered so far
        // is used.
        if (any.empty()) break;
        // The remaining 15 percent draw from all neighbours, matching ones included, so a wrong
        // step is somewhat rarer than that.
        auto& pick = (!same.empty() && dice_.chance(0.85)) ? same : any;
        auto next = pick[size_t(dice_.below(int(pick.size())))];
        c = next.first;
        r = next.second;
        path.push_back(next);
    }
    std::string line = path.size() == 1 ? "tap" : "drag";
    for (auto& [pc, pr] : path) {
        engine::Vec2 p;
        // Without a known centre a fixed point stands in, so the line still has a valid pair of
        // numbers.
        if (!cellCentre(pc, pr, p)) p = {240, 400};
        // Shifts each point by up to 12 either way, so touches are not always dead centre.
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
    // A Yes still picked here is kept one time in five, otherwise drawn again, and the new draw
    // may be Yes too. With only Yes and No showing, Yes has 0.2 * 0.5 = 0.1 before this line and
    // 0.1 * (0.2 + 0.8 * 0.5) = 0.06 after it.
    if (pick->image == "yes-inactive.png" && !dice_.chance(0.2))
        pick = &buttons[size_t(dice_.below(int(buttons.size())))];
    const ButtonSpot& b = *pick;
    // Somewhere inside, off the edges.
    auto inside = [&](float lo, float size) {
        // Keeps to the middle 70 percent: a side starting at 100 with length 40 gives 106 to 134.
        // If no whole number fits in that span, the centre is used.
        int a = int(std::ceil(lo + size * 0.15f)), z = int(std::floor(lo + size * 0.85f));
        return z < a ? int(std::lround(lo + size / 2)) : dice_.between(a, z);
    };
    return "tap " + pointText(inside(b.rect.minX(), b.rect.size.width),
                              inside(b.rect.minY(), b.rect.size.height));
}

// Three quarters of the waits are short, 22 percent medium and 3 percent long. Waits in play are
// shorter, so that more events fall within a round.
std::string Monkey::waitEvent(bool play) {
    int steps;
    double roll = dice_.unit();
    if (roll < 0.75) steps = dice_.between(1, play ? 60 : 120);
    else if (roll < 0.97) steps = dice_.between(60, play ? 600 : 1800);
    else steps = dice_.between(1800, play ? 3600 : 20000);
    std::string line = waitLine(uint64_t(steps));
    // The line's last character, its line end, is dropped because run adds one to each event.
    line.pop_back();
    return line;
}

// Jumps 1 to 200 seconds in 70 percent of cases and at most 200000, a little over 55 hours. Four
// in ten go backwards, so the game also meets a clock earlier than one it has seen.
std::string Monkey::clockJump() {
    double roll = dice_.unit();
    int seconds;
    if (roll < 0.7) seconds = dice_.between(1, 200);
    else if (roll < 0.95) seconds = dice_.between(200, 3600);
    else seconds = dice_.between(3600, 200000);
    bool back = dice_.chance(0.4);
    return std::string("clock ") + (back ? "-" : "+") + std::to_string(seconds);
}

// The count drops first, so a held touch always ends with an up: from 3 it gives two moves or
// waits, then the up where the finger last was.
std::string Monkey::heldEvent() {
    --heldEvents_;
    if (heldEvents_ <= 0) return "up " + pointText(int(heldAt_.x), int(heldAt_.y));
    if (dice_.chance(0.3)) return waitEvent(true);
    // Each move goes up to 70 either way from the last point and is clamped, so the finger stays
    // within 480 by 800.
    heldAt_ = {float(std::clamp(int(heldAt_.x) + dice_.between(-70, 70), 0, 479)),
               float(std::clamp(int(heldAt_.y) + dice_.between(-70, 70), 0, 799))};
    return "move " + pointText(int(heldAt_.x), int(heldAt_.y));
}

// A held touch is finished before anything else is chosen, so no tap or background event falls
// between its down and up. In the background the choice is limited to returning, waiting or moving
// the clock.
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
        // With no board on screen the first weight is 0, and the loop below steps past it even for
        // a roll of 0.
        double v[9] = {board ? 4.0 : 0.0, 55, 5, 3, 2, 7, 3, 5, 16};
        std::copy(v, v + 9, w);
    }
    double total = 0;
    for (double x : w) total += x;
    double roll = dice_.unit() * total;
    // Takes each weight off the roll until it falls inside one. In play a roll of 72 loses 70 for
    // the board, and 2 is under 3, so a button is tapped. Stopping at 8 gives any rounding
    // remainder to the wait.
    int pick = 0;
    while (pick < 8 && roll >= w[pick]) roll -= w[pick++];
    switch (pick) {
    case 0: return boardDrag();
    case 1: return buttonTap();
    case 2: return "tap " + randomPoint();
    case 3: return "drag " + randomPoint() + " " + randomPoint() + " " + randomPoint();
    case 4: {
        heldEvents_ = dice_.between(1, 5);
        // Starts on a cell seven times in ten when there is a board. Only the first point is used;
        // the rest of the gesture is thrown away.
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

// A screen counts when it appears, not for each event it stays: going from A to A and B adds one
// visit to B. Any change in the set starts the stuck count again.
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
    // The values fill FailureReport by position, so their order must follow its fields.
    writeFailureFiles({outDir_, o_.monkeySeed, o_.tall, launchSave_, launchSaveExists_, launchClock_,
                       script_, event, launchEvent_, message});
}

#ifdef GLOAM_HAS_SANITIZER
void Monkey::onSanitizerDeath() {
    // script_ already holds the event being performed, because run adds it before the driver's
    // step.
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
    // Goes by the full list of screens rather than by visits_, so one that was never shown is
    // printed with 0 and named as missing.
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
    // The counter is a member because launch and the sanitizer callback read it too. A failed
    // first launch sets code beforehand, so no event runs.
    for (event_ = 1; event_ <= o_.events && !code; ++event_) {
        // The launch waits for the next event, so a program that ends on the last event is not
        // started again for nothing.
        if (relaunch) {
            launch();
            relaunch = false;
            if (!launchError_.empty()) {
                code = fail(event_, launchError_);
                break;
            }
        }
        std::string line = nextEvent();
        // Recorded before it is performed, so a failure or crash inside the step has its cause in
        // the replay script.
        script_ += line + "\n";
        std::vector<Command> parsed;
        std::string error;
        // Each event must be exactly one command, since only parsed[0] is performed.
        if (!parseScript(line, parsed, error) || parsed.size() != 1) {
            code = fail(event_, "the monkey wrote a bad line '" + line + "': " + error);
            break;
        }
        DriverResult result;
        bool alive = driver_->step(parsed[0], result);
        // Nothing here reads the recorded sounds; clearing them keeps memory from growing over a
        // long run.
        audio_->clearCalls();
        if (result.exitCode) {
            code = fail(event_, result.error);
            break;
        }
        // Runs before alive is looked at, so the event that ended the program is checked as well.
        if (std::string e = checker_.check(touchEnds(parsed[0])); !e.empty()) {
            code = fail(event_, e);
            break;
        }
        if (!alive) {
            relaunch = true;
            // Skips the visit count, as the program whose screens it would read has ended.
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
    // A full loop leaves the counter one too high: after 100 events it is 101, and the summary
    // should print 100.
    if (event_ > o_.events) event_ = o_.events;
    // When the very first launch failed, the loop had set the counter to 1 without running an
    // event.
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

// Puts a given script through the same launch comparison and checks after each command as the
// monkey's events, but reports to stderr and writes no folder. Returns 1 at the first failure and
// 0 otherwise.
int runCheckedScript(const std::vector<Command>& commands) {
    AppDelegate game;
    auto audio = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* recorded = audio.get();
    engine::Director::get().setAudio(std::move(audio));
    // Unlike the monkey's quiet services this host keeps its calls, and the driver is given it
    // along with the recorded audio.
    RecordingHost host;
    host.install(engine::Director::get().host());
    GameChecker checker;
    checker.attach();
    std::string text;
    engine::SettingsStore::Values saved;
    // Read before the game starts and can change the file; with no file, the comparison gets an
    // empty set of values.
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
            // event counts commands from 1, while c.line is the place in the script, and the two
            // differ when lines hold no command.
            std::fprintf(stderr, "check: FAILED at event %d (script line %d): %s\n", event, c.line,
                         e.c_str());
            code = 1;
            break;
        }
        // The program has ended by itself, which is no failure; commands after this one are not
        // run.
        if (!alive) break;
    }
    checker.detach();
    game.applicationWillTerminate();
    return code;
}

}  // namespace app
