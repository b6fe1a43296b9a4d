// The game's invariants, checked between events by the monkey and by
// `--script --check`: one root screen and no screen twice, no paused game
// without a pause screen, a full board after every touch end, coins, bricks
// and lives in range, the idle menu showing the record, and every save: the
// store holding the record in memory, the file on disk what was flushed last.
#pragma once
#include <cstdint>
#include <string>
#include "engine/engine.h"

namespace app {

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

}  // namespace app
