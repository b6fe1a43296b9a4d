/*
 * Tests the rules a running game must keep and returns the first broken one as text, or "" when
 * all hold. Saves are caught through the store's flush observer, which compares them with the
 * record in memory and keeps a mismatch until the next check() can report it. check() then goes
 * from the save file to the screens, the record, the menu and, after a touch end, the board. That
 * order matters: checkRoot() establishes that a GameScene exists, and the later checks use it
 * without a null test.
 */
#include "app/checker.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include "app/dump.h"
#include "app/failure_files.h"
#include "app/probes.h"
#include "app/record_mirror.h"
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/MenuLayer.h"
#include "game/shell/GameScene.h"
#include "game/shell/Screens.h"

namespace app {

// Starts afresh for a launch: an old save error and a pending disk check are dropped. The counts
// of saves and boards run on, so they cover several launches.
void GameChecker::attach() {
    // Lives below zero read from a save are taken as they are, and the menu's
    // Play turns them into 0; play itself never takes them below zero.
    engine::SettingsStore& store = engine::Director::get().store();
    // The game holds the stored lives at the int range.
    int64_t stored = std::clamp<int64_t>(store.getInt("Life", 0), INT_MIN, INT_MAX);
    // The lowest life count checkRecord() accepts. With GameRounds set, a stored -3 gives -3 and a
    // stored 5 gives 0; with GameRounds 0 the floor is 0.
    lifeFloor_ = store.getInt("GameRounds", 0) ? static_cast<int>(std::min<int64_t>(0, stored)) : 0;
    flushed_ = false;
    saveError_.clear();
    dumpedAt_ = engine::Director::get().steps();
    engine::Director::get().store().setFlushObserver(
        [this](const engine::SettingsStore::Values& v) { onFlush(v); });
}

// The observer holds a pointer to this checker, so it must be removed before the checker is
// destroyed.
void GameChecker::detach() { engine::Director::get().store().setFlushObserver({}); }

// Only the first mismatch is kept, since later flushes return early once saveError_ is set. The
// flag and the copy are set before that return, so checkDisk() also covers the flushes that are
// not compared with memory.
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
        // Values carry a type letter, and the one in memory picks the matching zero. A missing key
        // therefore agrees with "i:0" but not with "i:5".
        if (stored == "(none)") stored = value[0] == 'b' ? "b:0" : "i:0";
        if (stored != value) {
            saveError_ = "save " + std::to_string(saves_) + ": the store holds " + key + "=" +
                         stored + ", the record in memory " + value;
            return;
        }
    }
}

// Reads the file only if a flush came since the last call. Several flushes in between are checked
// once, against the last of them.
std::string GameChecker::checkDisk() {
    if (!flushed_) return {};
    flushed_ = false;
    engine::SettingsStore& store = engine::Director::get().store();
    // Must come before the read, which could otherwise find an older save.
    store.sync();
    std::string text;
    if (!readWholeFile(store.path(), text)) return "the save file " + store.path() + " is missing";
    engine::SettingsStore::Values onDisk;
    if (!engine::SettingsStore::parse(text, onDisk)) return "the save file does not read back";
    // Memory supplies only the keys here. Its values may have changed since the flush, so the file
    // is compared with the flushed copy.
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
    // The size is tested first, so the first child is read only when there is exactly one.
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
    // The menu and the board may not show together, and neither may be missing unless the splash
    // image is up.
    if (full > 1 || (full == 0 && !splash))
        return "the root layer shows " + std::to_string(full) + " full screens";
    std::map<std::string, int> counts = gamescreens::counts();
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
    // With a floor of -3, a count of -3 passes and -4 fails.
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
    // Any other screen on show ends the check, because only the idle menu has to match the record.
    if (!menu || screensShown() != std::set<std::string>{"MenuLayer"}) return {};
    if (menu->coinsLabel && menu->coinsLabel->getString() != std::to_string(g->global_TotalCoins))
        return "the menu shows " + menu->coinsLabel->getString() + " coins, the record holds " +
               std::to_string(g->global_TotalCoins);
    engine::Label* lives = g->livesLabel.get();
    std::string want = "x " + std::to_string(g->global_Life);
    // The label belongs to the GameScene and can sit under another parent, so it is compared only
    // while it hangs on the menu.
    if (!g->global_InfiniteLife && lives && lives->getParent() == menu &&
        lives->getString() != want)
        return "the menu shows lives '" + lives->getString() + "', the record holds " +
               std::to_string(g->global_Life);
    return {};
}

// Goes over kRows, not just the visible rows the bot searches. A board is counted only when a
// round is in progress.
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
    // 600 steps are ten seconds of game time. The dump comes at the first check at or after that
    // point, not on an exact step.
    if (d.steps() - dumpedAt_ >= kDumpEverySteps) {
        dumpedAt_ = d.steps();
        dumpBytes_ += stateDump(nullptr, nullptr).size();
    }
}

std::string GameChecker::check(bool touchEnded) {
    if (!saveError_.empty()) return saveError_;
    if (std::string e = checkDisk(); !e.empty()) return e;
    // The save checks come before this line, so a save made as the game ended is still checked,
    // while the screens are left alone.
    if (engine::Director::get().hasEnded()) return {};
    if (std::string e = checkRoot(); !e.empty()) return e;
    drawAndDescribe();
    if (std::string e = checkRecord(); !e.empty()) return e;
    if (std::string e = checkMenu(); !e.empty()) return e;
    if (touchEnded)
        if (std::string e = checkBoard(); !e.empty()) return e;
    return {};
}

}  // namespace app
