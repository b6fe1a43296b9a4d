// The monkey: random play from launch, from a seed, with the game's
// invariants checked after every event. The soak bot and `--script --check`
// share its pieces.
//
//   gloamhollow --headless --monkey SEED --events N [--data-dir D] [--clock EPOCH] [--out DIR]
//
// Events: taps and drags biased toward the visible buttons and the board,
// held touches, back keys, background and foreground, clock jumps forward and
// back, waits of random length. The quit confirmation's Yes ends the game as
// it would on a phone; the monkey then launches it again on the same data
// directory (a fresh process would read the same file), so quitting and the
// record's way back from disk are part of the run.
//
// After every event: exactly one root screen and no screen twice; during
// play every board cell holds a tile after a touch end; coins and bricks
// never negative, lives never below zero (or below a negative count the save
// held at launch, which the menu's Play turns into 0); the idle menu shows
// the record's coins and lives; no paused game without a pause screen; no
// screens up unchanged for 5000 events (stuck); after every save the store
// holds exactly the record in memory, and the file on disk what was flushed
// last; a launch reads back the record the save held. A frame is drawn after
// every event and the state dump written every 10 s of game time, so the
// sanitizers see those walks too.
//
// A failure prints the seed and the event number and writes OUT/monkey-SEED/:
// replay.script (the events since the last launch), data/settings.dat (the
// save that launch read) and log.txt (the last log lines); replaying it with
// --check stops at the same event with the same message. A sanitizer report
// writes the same files before the process dies.
//
// Depends on the headless driver (driver.h), the script language and the
// game's screens.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>
#include "app/script.h"
#include "engine/engine.h"

namespace app {

struct Options;

// The screens shown now, by class name ("MenuLayer", "PauseLayer", ...), the
// splash and the popups ("LifeLessPopup", "LifeOverPopup", "PowerUpPopup").
std::set<std::string> screensShown();
// Every screen a long run must reach.
const std::vector<std::string>& allScreens();

// A button the finger can press now, in design coordinates.
struct ButtonSpot {
    std::string image;   // the normal image's file or frame name
    engine::Rect rect;   // world space
};
std::vector<ButtonSpot> visibleButtons();

// The centre of a board cell in design coordinates; false when no round
// layer exists.
bool cellCentre(int column, int row, engine::Vec2& out);

// The game's invariants, checked between events.
class GameChecker {
public:
    // Watches the saves of the director's store (set it up first).
    void attach();
    void detach();
    // "" when everything holds; `touchEnded` when the event ended a touch.
    std::string check(bool touchEnded);
    long long savesChecked() const { return saves_; }
    // What the last flush handed to the store (empty before the first).
    const engine::SettingsStore::Values& lastFlush() const { return lastFlush_; }
    long long boardsChecked() const { return boardChecks_; }

private:
    std::string checkRoot() const;
    std::string checkRecord() const;
    std::string checkBoard() const;
    std::string checkMenu() const;
    void drawAndDescribe();
    std::string checkDisk();
    void onFlush(const engine::SettingsStore::Values& values);

    engine::SettingsStore::Values lastFlush_;
    bool flushed_ = false;
    std::string saveError_;
    long long saves_ = 0;
    int lifeFloor_ = 0;
    static constexpr uint64_t kDumpEverySteps = 600;
    engine::DrawList frame_;
    uint64_t dumpedAt_ = 0;
    size_t dumpBytes_ = 0;
    mutable long long boardChecks_ = 0;
};

// The record as the store would hold it after writeGameData ("i:5", "b:1").
engine::SettingsStore::Values recordInMemory();
// "" when the record just launched holds what `saved` (the save file read at
// launch) held; the lives and their start time may have moved on with the
// clock.
std::string compareWithSaved(const engine::SettingsStore::Values& saved);

// A run of the monkey; its exit code (0 no failure, 1 a failure).
int runMonkey(const Options& o, const std::string& dataDir);
// A script with the checks after every command (--check); 1 at the first
// failure, with the command's line.
int runCheckedScript(const std::vector<Command>& commands);

// The pieces a headless run sets up around the game: recording audio, a host
// that keeps nothing, the log in memory.
void setUpQuietServices();

}  // namespace app
