// Special tiles: when the board makes them and what they do when tapped.
#include "game/board/InGameMainLayer.h"

#include "game/board/Box.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

namespace {

// Turns the counters kept by the combo code into special tiles, and taps on those tiles into
// cleared cells and score. Every generator hands a recipe to makeSpecial, which empties one
// suitable cell and fills it with the special. A fired tile usually loses its power type first,
// because the effects spare specials and would otherwise leave it standing. Most effects finish
// with DroppingTiles; the splash fills its own gaps instead. The per-move counters for cleared
// tiles feed the score, and roundSecond ties bonus tiles and the timer power to the clock.
const char* const kPowerSound = "Sounds/MATCH 3 BEGNING FX OPT 2.mp3";
const char* const kLaneSound = "Sounds/MATCH 3 LANE CLEANER .mp3";
const char* const kStarSound = "Sounds/MATCH 3 STAR REMOVAL.mp3";
// These two are named without the folder; the asset pack aliases them.
const char* const kSameTileSound = "MATCH 3 SAME TILE REMOVER.mp3";
const char* const kSplashSound = "MATCH 3 SPLASH BOMB 1.mp3";

const char* const kSuperNames[4] = {"redSuper", "greySuper", "brownSuper", "purpleSuper"};
const char* const kSameTileNames[4] = {"RedColorRemonedTile", "BlueColorRemonedTile",
                                       "YellowColorRemonedTile", "PurpleColorRemonedTile"};
const char* const kSplashNames[4] = {"BigBombTileRed", "BigBombTileBlue", "BigBombTileBrown",
                                     "BigBombTileSilver"};
const char* const kBomberName[1] = {"bomberTile"};
const char* const kStarName[1] = {"StarPowerTile"};
const char* const kTimerName[1] = {"TimerTile"};
const char* const kLaneName[1] = {"laneClearer"};

void playSound(const char* name) { GameScene::sharedScene()->playEffect(name); }

// The insane mode multiplies by ten: 3 tiles at 600 give 1800, or 18000 while it runs.
int points(bool insane, int cleared, int normal) {
    return cleared * (insane ? normal * 10 : normal);
}

// What a generator makes: the candidate area (columns 0..columns-1, rows
// 0..rows-1), the tile kind names (one is drawn per tile when there are four)
// and, for bonus tiles, the on-board flag and birth second it keeps.
struct SpecialRecipe {
    int columns, rows;
    const char* const* names;
    int nameCount;
    int powerType;
    bool* onBoard;   // null for super, bomb and lane-clearer tiles
    // Read only when onBoard is set, so the two pointers are either both given or both null.
    int* bornAt;
};

// An empty cell counts as free too, which is why makeSpecial checks for a tile before removing
// one.
bool isFreeCell(const InGameMainLayer* layer, int column, int row) {
    const Box* tile = layer->board[column][row];
    return !tile || tile->powerType == kPowerNone;
}

// Random cells until one holds no special tile, as the board always picked.
// An area full of specials makes nothing instead of picking for ever; a long
// run of misses falls back to the first free cell.
bool pickSpecialCell(const InGameMainLayer* layer, int columns, int rows, int& column, int& row) {
    // This scan settles whether the random search can succeed at all, before any picks are spent
    // on it.
    bool anyFree = false;
    for (int c = 0; c < columns && !anyFree; ++c)
        for (int r = 0; r < rows && !anyFree; ++r) anyFree = isFreeCell(layer, c, r);
    if (!anyFree) return false;

    // For the star area of 6 by 5 this allows 1920 picks, so the fallback below is rarely needed.
    const int kMaxPicks = 64 * columns * rows;
    for (int i = 0; i < kMaxPicks; ++i) {
        column = static_cast<int>(engine::lrand48() % columns);
        row = static_cast<int>(engine::lrand48() % rows);
        if (isFreeCell(layer, column, row)) return true;
    }
    // The loops run on the output parameters themselves, so returning leaves the found cell in
    // them.
    for (column = 0; column < columns; ++column)
        for (row = 0; row < rows; ++row)
            if (isFreeCell(layer, column, row)) return true;
    return false;
}

// The glow array has one entry for each of the kinds 1 to 4, hence the range test before the
// index. Half the tile's size is its centre in the tile's own coordinates.
void centreSuperGlow(Box* tile) {
    if (tile->kind < 1 || tile->kind > 4) return;
    engine::Sprite* glow = tile->superGlow[tile->kind - 1];
    if (!glow) return;
    engine::Size size = tile->getContentSize();
    glow->setPosition(size.width / 2, size.height / 2);
}

// The on-board flag limits a bonus kind to one tile at a time; super, bomb and lane tiles have no
// flag and can gather. When no cell is free, the board and the flags stay as they were.
void makeSpecial(InGameMainLayer* layer, const SpecialRecipe& recipe) {
    if (recipe.onBoard && *recipe.onBoard) return;
    int column = 0, row = 0;
    if (!pickSpecialCell(layer, recipe.columns, recipe.rows, column, row)) return;
    if (layer->board[column][row]) layer->removeTile(column, row);

    // The board is full when a generator runs, so this fills the one cell
    // just emptied.
    for (int c = 0; c < InGameMainLayer::kColumns; ++c) {
        for (int r = 0; r < InGameMainLayer::kRows; ++r) {
            // Every empty cell met here becomes a special, the hidden row included, so a generator
            // must run after the refill and never on a board with gaps.
            if (layer->board[c][r]) continue;
            const char* name = recipe.names[0];
            if (recipe.nameCount == 4) name = recipe.names[engine::lrand48() % 4];
            Box* tile = layer->placeTile(name, c, r);
            tile->powerType = recipe.powerType;
            if (recipe.powerType == kPowerSuper) centreSuperGlow(tile);
            // The birth tick starts the age that expireBonusTiles measures, and the flag blocks a
            // second tile until this one is used or expires.
            if (recipe.onBoard) {
                *recipe.bornAt = layer->roundSecond;
                *recipe.onBoard = true;
            }
        }
    }
}

}  // namespace

// ---- Making special tiles ----

void InGameMainLayer::GenerateFiveGemPowerUp() {
    makeSpecial(this, {kColumns, kVisibleRows, kSuperNames, 4, kPowerSuper, nullptr, nullptr});
}

void InGameMainLayer::GenerateBomber() {
    makeSpecial(this, {kColumns, kVisibleRows, kBomberName, 1, kPowerBomb, nullptr, nullptr});
}

void InGameMainLayer::GenerateRandomLaneTile() {
    makeSpecial(this, {kColumns, kVisibleRows, kLaneName, 1, kPowerLane, nullptr, nullptr});
}

void InGameMainLayer::GenerateStarPower() {
    // Restricted to columns 0..5 and rows 0..4, like the splash tile, while the others may appear
    // anywhere in the visible rows.
    makeSpecial(this, {6, 5, kStarName, 1, kPowerStar, &starTileOnBoard, &starTileBornAt});
}

void InGameMainLayer::GenerateSameTileRemove() {
    makeSpecial(this,
                {kColumns, kVisibleRows, kSameTileNames, 4, kPowerSameTile, &sameTileTileOnBoard, &sameTileBornAt});
}

void InGameMainLayer::GenerateSpalshPower() {
    makeSpecial(this, {6, 5, kSplashNames, 4, kPowerSplash, &splashTileOnBoard, &splashTileBornAt});
}

void InGameMainLayer::GenerateTimerPower() {
    makeSpecial(this, {kColumns, kVisibleRows, kTimerName, 1, kPowerTimer, &timerTileOnBoard, &timerTileBornAt});
}

// The counters rise together with each good move but are spent separately: timer at 3, star at 4,
// splash at 5, same-tile at 6. The tests are for equality, so while a power is switched off its
// counter runs past the mark and cannot match until something resets it.
void InGameMainLayer::generateSpecialTiles() {
    GameScene* game = GameScene::sharedScene();
    if (timerPowerCounter == 3 && game->useTimerPower) {
        playSound(kPowerSound);
        timerPowerCounter = 0;
        GenerateTimerPower();
    }
    if (splashPowerCounter == 5 && game->useSplashPower) {
        playSound(kPowerSound);
        splashPowerCounter = 0;
        GenerateSpalshPower();
    }
    if (starPowerCounter == 4 && game->useStarPower) {
        playSound(kPowerSound);
        starPowerCounter = 0;
        GenerateStarPower();
    }
    if (sameTilePowerCounter == 6 && game->useSameTilePower) {
        playSound(kPowerSound);
        sameTilePowerCounter = 0;
        GenerateSameTileRemove();
    }
    // These two depend on the move just made, not on a streak, so they need no counter to reset.
    if (chainLength >= 5) GenerateFiveGemPowerUp();
    if (bomberTilesCleared >= 2) GenerateBomber();
}

// Chains of three or more fill the meter, and shorter ones drain 0.05 unless it is already empty.
// A chain of 10 followed by one of 8 gives 0.65 + 0.40 = 1.05, enough for a lane tile on the next
// tick of countDown.
void InGameMainLayer::updateLaneMeter() {
    float step;
    switch (chainLength) {
        case 3: step = 0.05f; break;
        case 4: step = 0.10f; break;
        case 5: step = 0.15f; break;
        case 6: step = 0.25f; break;
        case 7: step = 0.30f; break;
        case 8: step = 0.40f; break;
        case 9: step = 0.50f; break;
        default:
            if (chainLength >= 10) step = 0.65f;
            else step = laneMeter > 0 ? -0.05f : 0.0f;
            break;
    }
    laneMeterStep = step;
    laneMeter += step;
}

// ---- Firing a tapped special ----

void InGameMainLayer::fireTappedSpecials(engine::Vec2 point) {
    GameScene* game = GameScene::sharedScene();
    // A reference into the shared round state, so the additions below take effect at once.
    int& score = MySingleton::sharedGameManager()->roundScore;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            // Read afresh for every cell, because an effect fired earlier in the loop removes and
            // drops tiles.
            Box* tile = board[c][r];
            if (!tile || !singleTap || !tile->boundingBox().containsPoint(point)) continue;
            switch (tile->powerType) {
                case kPowerBomb:
                    bombFired = kPowerBomb;
                    // Cleared before the blast, so the bomb counts as an ordinary tile and goes
                    // with its neighbours. Nine cleared tiles score 5400, or 54000 in insane mode.
                    tile->powerType = kPowerNone;
                    BombBlast(c, r);
                    score += points(insaneMode, bombCleared, 600);
                    playSound(kLaneSound);
                    break;
                case kPowerLane:
                    game->global_CountLaneClear += 1;
                    laneFired = kPowerLane;
                    // The row goes first because it does not drop anything; the column pass ends
                    // in the drop, after which this row would hold other tiles. The tile stays
                    // special during the row pass, so it still exists when its power type is
                    // cleared, and the column pass then removes it.
                    LaneCleanerRow(c, r);
                    tile->powerType = kPowerNone;
                    LaneCleanerCol(c, r);
                    score += points(insaneMode, laneCleared, 240);
                    playSound(kLaneSound);
                    // The unlock rules read the usage counts from the saved
                    // record, which leaving the round reloads.
                    game->writeGameData();
                    break;
                case kPowerStar:
                    game->global_CountStarUsed += 1;
                    starPowerCounter = 0;
                    starFired = kPowerStar;
                    // The diagonals meet the star's column only in its own cell, which is spared
                    // while it is special. The drop inside StarPower therefore leaves the star at
                    // (c, r) for the row and column passes.
                    StarPower(c, r);
                    LaneCleanerRow(c, r);
                    tile->powerType = kPowerNone;
                    LaneCleanerCol(c, r);
                    starTileOnBoard = false;
                    score += points(insaneMode, starCleared, 1800);
                    playSound(kStarSound);
                    game->writeGameData();
                    break;
                case kPowerSameTile:
                    sameTilePowerCounter = 0;
                    sameTileFired = kPowerSameTile;
                    // SameTileRemove skips specials, so this is what lets the tapped tile be
                    // removed and counted with its colour.
                    tile->powerType = kPowerNone;
                    sameTileTileOnBoard = false;
                    SameTileRemove(tile);
                    score += points(insaneMode, sameCleared, 1200);
                    playSound(kSameTileSound);
                    break;
                case kPowerSplash:
                    game->global_CountSplashUsed += 1;
                    splashPowerCounter = 0;
                    splashFired = kPowerSplash;
                    tile->powerType = kPowerNone;
                    splashTileOnBoard = false;
                    // The kind is passed by value because the first cleared block contains the
                    // tapped tile, and the painting comes after that.
                    SpalshPower(c, r, tile->kind);
                    playSound(kSplashSound);
                    game->writeGameData();
                    break;
                case kPowerTimer:
                    game->global_CountTimerUsed += 1;
                    timerPowerCounter = 0;
                    timerTileOnBoard = false;
                    timerFired = kPowerTimer;
                    tile->powerType = kPowerNone;
                    TimerPower(c, r);
                    game->writeGameData();
                    break;
                default:
                    break;
            }
        }
    }
}

// ---- The effects ----

void InGameMainLayer::BombBlast(int column, int row) {
    // Clears a 3 by 3 block clipped to the visible board, so a corner covers four cells. Other
    // specials inside it survive.
    for (int c = column - 1; c <= column + 1; ++c) {
        for (int r = row - 1; r <= row + 1; ++r) {
            if (c < 0 || c >= kColumns || r < 0 || r >= kVisibleRows) continue;
            Box* tile = board[c][r];
            if (!tile || tile->powerType != kPowerNone) continue;
            addBurst(tile->getPosition());
            removeTile(c, r);
            bombCleared += 1;
        }
    }
    // The drop waits for the whole block; dropping sooner would move tiles into cells the loops
    // have yet to visit.
    DroppingTiles();
}

// Leaves the gaps open and relies on the caller to go on with LaneCleanerCol, which drops for
// both.
void InGameMainLayer::LaneCleanerRow(int column, int row) {
    if (row < 0 || row >= kRows) return;
    for (int c = 0; c < kColumns; ++c) {
        Box* tile = board[c][row];
        if (!tile || tile->powerType != kPowerNone) continue;
        addBurst(tile->getPosition());
        removeTile(c, row);
        laneCleared += 1;
    }
}

void InGameMainLayer::LaneCleanerCol(int column, int row) {
    if (column < 0 || column >= kColumns) return;
    for (int r = 0; r < kVisibleRows; ++r) {
        Box* tile = board[column][r];
        if (!tile || tile->powerType != kPowerNone) continue;
        addBurst(tile->getPosition());
        removeTile(column, r);
        laneCleared += 1;
    }
    DroppingTiles();
}

void InGameMainLayer::StarPower(int column, int row) {
    std::vector<std::pair<int, int>> cells;
    // Rising diagonal, from its lower-left end.
    int c = column > row ? column - row : 0;
    // The smaller coordinate is subtracted from both, so (4, 2) starts at (2, 0) and runs through
    // (3, 1) and (4, 2).
    int r = row > column ? row - column : 0;
    for (; c < kColumns && r < kVisibleRows; ++c, ++r) cells.emplace_back(c, r);
    // Falling diagonal, from its right end.
    int sum = column + row;
    // Column plus row is constant on this diagonal: (1, 2) has sum 3 and starts at (3, 0). If the
    // sum passes the last column, the start moves up the right edge.
    c = sum <= kColumns - 1 ? sum : kColumns - 1;
    r = sum - c;
    for (; c >= 0 && r < kVisibleRows; --c, ++r) cells.emplace_back(c, r);

    for (auto [cc, rr] : cells) {
        Box* tile = board[cc][rr];
        // The star's own cell is listed twice, once for each diagonal. The null test covers a cell
        // already emptied by the first visit.
        if (!tile || tile->powerType != kPowerNone) continue;
        if (tile->isVisible()) addBurst(tile->getPosition());
        removeTile(cc, rr);
        starCleared += 1;
    }
    DroppingTiles();
}

void InGameMainLayer::SameTileRemove(Box* tile) {
    // Only the last digit counts as the colour, so a kind ending in 3 clears ordinary tiles of
    // kind 3. Writing it back makes the tapped tile match as well. The hidden row is searched too.
    const int colour = tile->kind % 10;
    tile->kind = colour;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Box* t = board[c][r];
            if (!t || t->kind != colour || t->powerType != kPowerNone) continue;
            removeTile(c, r);
            sameCleared += 1;
        }
    }
    DroppingTiles();
}

namespace {

// Removes the ordinary tiles of a block, without burst or count.
void clearBlock(InGameMainLayer* layer, int firstColumn, int columns, int firstRow, int rows) {
    for (int c = firstColumn; c < firstColumn + columns; ++c) {
        for (int r = firstRow; r < firstRow + rows; ++r) {
            // Callers pass blocks that can hang over the edge, and the part outside is skipped.
            if (c < 0 || c >= InGameMainLayer::kColumns || r < 0 || r >= InGameMainLayer::kRows)
                continue;
            Box* tile = layer->board[c][r];
            if (tile && tile->powerType == kPowerNone) layer->removeTile(c, r);
        }
    }
}

}  // namespace

// Clears a block four wide and two high, then a second block beside it, and paints the gaps. From
// (2, 1) the first covers columns 2..5 and rows 1..2. The second starts at (3, 3) and is either
// another wide block, over rows 3..4, or a tall one of two columns over rows 3..6.
void InGameMainLayer::SpalshPower(int column, int row, int kind) {
    splashKind = kind;
    splashDepth += 1;
    clearBlock(this, column <= 3 ? column : column - 3, 4, row, 2);
    // The depth limits the recursion: the nested call arrives with 2 and adds no further block.
    if (splashDepth == 1) {
        int c2 = column <= 3 ? column + 1 : column - 1;
        int r2 = row <= 3 ? row + 2 : row - 2;
        long draw = engine::lrand48() % 2;
        // Rows 3 and 4 always get the wide block; elsewhere the draw decides.
        if (draw == 0 || row == 3 || row == 4) SpalshPower(c2, r2, kind);
        else SpalshPowerAgain(c2, r2, kind);
    }
    // After a nested wide block the gaps are already painted and this finds none; after a tall one
    // it fills both blocks. Nothing falls, because the gaps are filled where they are.
    SplashPaint(splashKind);
    splashDepth = 0;
}

void InGameMainLayer::SpalshPowerAgain(int column, int row, int kind) {
    if (splashDepth < 2) {
        splashDepth += 1;
        clearBlock(this, column, 2, row, 4);
    }
    splashDepth = 0;
}

void InGameMainLayer::SplashPaint(int kind) {
    const char* name = nullptr;
    // Only kinds 7 to 10 have a colour; with another kind the function returns and the gaps stay
    // open.
    switch (kind) {
        case 7: name = "red"; break;
        case 8: name = "grey"; break;
        case 9: name = "brown"; break;
        case 10: name = "purple"; break;
        default: return;
    }
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r)
            if (!board[c][r]) placeTile(name, c, r);
}

void InGameMainLayer::TimerPower(int column, int row) {
    if (board[column][row]) removeTile(column, row);
    DroppingTiles();
    // Tapped at 30, the clock goes back to 28 and the bar follows on the next tick. Birth ticks
    // are not moved, so other bonus tiles gain two ticks of life as well.
    roundSecond -= 2;
}
