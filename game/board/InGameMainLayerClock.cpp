// The round clock and what hangs on it: the move search, the timer bars, the
// warning phase, the expiry of bonus tiles, the time-up with its stars and
// level bonus, the fly-away and the hand-over to the results screen. Also the
// combo bookkeeping of a move and the insane mode it can start.
#include <cstdio>

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/screens/GameOverLayer.h"
#include "game/shell/GameScene.h"
#include "game/shell/MySingleton.h"

using namespace engine;

// Drives a round from its first tick to the results layer. Each tick advances roundSecond, and the
// bars, the hint delay, the age of bonus tiles and the combo timing all read that one counter, so
// moving it shifts them together. A board without a move is shuffled after a short delay. On the
// last tick timeUp stops the clock, turns the match count into stars and adds the level bonus; the
// caption, the flying tiles and their counter then start one another by callback.
static void playEffect(const char* name) { GameScene::sharedScene()->playEffect(name); }

void InGameMainLayer::countDown(float) {
    roundSecond += 1;
    checkgridIsBlockd(roundSecond);

    // The bar shrinks by 13 * 0.016 a tick and never quite reaches zero.
    float f = static_cast<float>(roundSecond * 0.016);
    // After 25 ticks f is 0.4 and p is 5.2, which leaves the bar at scale 7.8.
    float p = f * 13;
    timerBar->setScaleX(13 - p);

    // updateLaneMeter raises the meter after moves, and a full one is noticed here on the next
    // tick. Setting it to 0 drops the excess, so 1.05 does not carry 0.05 over.
    if (laneMeter >= 1.0f) {
        playEffect("Sounds/MATCH 3 BEGNING FX OPT 2.mp3");
        GenerateRandomLaneTile();
        laneMeter = 0;
    }
    if (roundSecond >= 51 && roundSecond <= 59) {
        playEffect("Sounds/MATCH 3 TIME OVER INDICATION .mp3");
        timerBar->setVisible(false);
        timerBarRed->setScaleX(13 - p);
        timerBarRed->runAction(Blink::create(10.0f, 20));
    }
    // Equality is enough because a tick adds exactly one and a timer tile only moves the count
    // back, so the end value cannot be jumped over.
    if (roundSecond == kRoundTicks) timeUp();
    expireBonusTiles();
}

// Looks for a tile with at least two neighbours of its own kind, in the visible rows only.
// hintTiles is refilled for each candidate, so on success it holds the centre tile first and its
// matches after it.
void InGameMainLayer::checkgridIsBlockd(int) {
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            Box* tile = board[c][r];
            if (!tile) continue;
            hintTiles.clear();
            hintTiles.push_back(tile);
            // Above, right, left, below.
            const int dc[] = {0, 1, -1, 0}, dr[] = {1, 0, 0, -1};
            int matches = 0;
            for (int i = 0; i < 4; ++i) {
                int nc = c + dc[i], nr = r + dr[i];
                if (nc < 0 || nc >= kColumns || nr < 0 || nr >= kVisibleRows) continue;
                Box* next = board[nc][nr];
                if (next && next->kind == tile->kind) {
                    hintTiles.push_back(next);
                    ++matches;
                }
            }
            if (matches < 2) continue;
            // Two matches guarantee three entries, so indexes 0 to 2 exist; further matches do not
            // blink. With the last move at 20, the hint first shows at 25.
            if (roundSecond - lastMoveSecond > 4 && !touchActive)
                for (int i = 0; i < 3; ++i) hintTiles[i]->runAction(Blink::create(1.0f, 3));
            return;
        }
    }
    callJuggle();
}

// The wait is an action of the layer itself, so the stopAllActions in timeUp also cancels a
// shuffle that is still pending.
void InGameMainLayer::callJuggle() {
    runAction(Sequence::create({DelayTime::create(0.8f), CallFunc::create(this, &InGameMainLayer::JuggleGems)}));
}

// Swaps each tile with a random cell of its own column, so a column keeps its set of tiles. The
// result is not tested for a move; the search on the next tick does that and asks for another
// shuffle if needed.
void InGameMainLayer::JuggleGems() {
    for (int c = 0; c < kColumns; ++c) {
        for (int j = 0; j < kVisibleRows; ++j) {
            Box* tile = board[c][j];
            if (!tile) continue;
            int r = static_cast<int>(engine::lrand48() % 8);
            Box* other = board[c][r];
            board[c][j] = other;
            board[c][r] = tile;
            Vec2 here = tile->getPosition();
            // Board entry and screen position must change together. An empty partner has no
            // position to take over, so it is computed from the cell.
            tile->setPosition(other ? other->getPosition() : cellPosition(c, r, tile->getContentSize()));
            if (other) other->setPosition(here);
        }
    }
}

// ---- The combo and the insane mode ----

void InGameMainLayer::comboAfterMove(bool successful) {
    MySingleton* round = MySingleton::sharedGameManager();
    if (!successful) {
        timerPowerCounter = starPowerCounter = splashPowerCounter = sameTilePowerCounter = 0;
        // 3 is already past the limit in extraCountDown, so a failed move ends a running insane
        // mode on its next tick instead of after the usual wait.
        insaneIdleTicks = 3;
        comboCount = 0;
        return;
    }
    timerPowerCounter += 1;
    starPowerCounter += 1;
    splashPowerCounter += 1;
    sameTilePowerCounter += 1;
    insaneIdleTicks = 0;
    round->roundMatchCount += 1;
    comboCount += 1;
    char note[64];
    std::snprintf(note, sizeof note, "Sounds/MATCH 3 MUSICAL NOTE %d NEW .mp3", comboCount < 10 ? comboCount : 10);
    playEffect(note);
}

// Relies on comboAfterMove having counted the move first, since the first and tenth moves are
// recognised by comboCount. The bomber bonus is flat, whatever the number of tiles.
void InGameMainLayer::comboAfterDrop() {
    MySingleton* round = MySingleton::sharedGameManager();
    if (bomberTilesCleared > 0) round->roundScore += insaneMode ? 1500 : 150;
    if (comboCount == 1)
        comboFirstSecond = roundSecond;
    else if (comboCount == 10)
        comboTenthSecond = roundSecond;
    if (comboCount != 10) return;
    // A first move at 12 and a tenth at 20 give 8 and start the mode; a gap of exactly 10 still
    // does. Beyond that the combo starts again from zero.
    int seconds = comboTenthSecond - comboFirstSecond;
    log("the difference between insaneclick is %d", seconds);
    if (seconds > 10)
        comboCount = 0;
    else if (!insaneMode)
        schedule(&InGameMainLayer::extraCountDown, 1.0f);
}

void InGameMainLayer::extraCountDown(float) {
    if (!insaneMode) {
        Sprite* effect1 = insaneEffect1.get();
        Sprite* effect2 = insaneEffect2.get();
        if (effect1) {
            // The blinks last far longer than a short streak, so their handles are kept for
            // endInsaneMode to stop them.
            effect1->setVisible(true);
            insaneBlink1 = effect1->runAction(Blink::create(120.0f, 660));
        }
        if (effect2) {
            effect2->setVisible(true);
            insaneBlink2 = effect2->runAction(Blink::create(120.0f, 400));
        }
    }
    insaneMode = true;
    // A successful move sets this back to 0, so the third tick in a row without one reaches 3 and
    // ends the mode.
    insaneIdleTicks += 1;
    playEffect("Sounds/MATCH 3 INSANE BONUS FOR APPROVAL OPT 1.mp3");
    if (insaneIdleTicks > 2)
        endInsaneMode("soping start level 1");
    else if (comboCount == 0 && insaneMode)
        endInsaneMode("soping start level 2");
}

void InGameMainLayer::endInsaneMode(const char* line) {
    unschedule(&InGameMainLayer::extraCountDown);
    log("%s", line);
    insaneMode = false;
    comboCount = comboFirstSecond = comboTenthSecond = 0;
    Sprite* effects[] = {insaneEffect1.get(), insaneEffect2.get()};
    Action* blinks[] = {insaneBlink1.get(), insaneBlink2.get()};
    // The blink is stopped before the effect is hidden, because a running blink goes on switching
    // visibility and would show it again.
    for (int i = 0; i < 2; ++i) {
        if (!effects[i]) continue;
        if (blinks[i]) effects[i]->stopAction(blinks[i]);
        effects[i]->setVisible(false);
    }
    insaneBlink1.reset();
    insaneBlink2.reset();
}

// ---- Bonus tiles ----

void InGameMainLayer::expireBonusTiles() {
    struct Bonus {
        int* bornAt;
        int powerType;
        bool* onBoard;
    };
    Bonus bonuses[] = {{&timerTileBornAt, 7, &timerTileOnBoard},
                       {&sameTileBornAt, 5, &sameTileTileOnBoard},
                       {&splashTileBornAt, 6, &splashTileOnBoard},
                       {&starTileBornAt, 3, &starTileOnBoard}};
    for (const Bonus& b : bonuses) {
        // A tile born at 20 survives 21 and 22 and is replaced at 23. With no such tile on the
        // board, the scan finds nothing and the resets change nothing.
        if (roundSecond - *b.bornAt <= 2) continue;
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                Box* tile = board[c][r];
                if (!tile || tile->powerType != b.powerType) continue;
                // The replacement goes into the same cell, so no gap opens and nothing has to
                // fall.
                removeTile(c, r);
                placeTile(randomColourName(), c, r, 2);
            }
        }
        *b.onBoard = false;
        *b.bornAt = 0;
    }
}

// ---- Time-up ----

int InGameMainLayer::starsForMoves(int m) {
    // The bounds are tested upwards, so each line needs only its upper limit: 5 moves give 25, 21
    // give 50 and 45 or more give 125.
    if (m <= 4) return 0;
    if (m <= 16) return 25;
    if (m <= 20) return 30;
    if (m <= 22) return 50;
    if (m <= 25) return 60;
    if (m <= 33) return 65 + 5 * (m - 26);      // 26..33: 65, 70, ... 100
    if (m <= 38) return 102 + 2 * (m - 34);     // 34..38: 102 ... 110
    if (m == 39) return 115;
    if (m <= 44) return 120 + (m - 40);         // 40..44: 120 ... 124
    return 125;
}

// Takes the first step whose limit is not below the level, so the table must stay ascending. Level
// 16 falls to the step ending at 17 and gets 10 percent; from 40 on it is 20.
int InGameMainLayer::levelBonusPercent(int level) {
    struct Step {
        int upTo, percent;
    };
    static const Step steps[] = {{4, 1},   {7, 2},   {9, 3},   {10, 4},  {11, 5},  {12, 6},  {13, 7},
                                 {14, 8},  {15, 9},  {17, 10}, {20, 11}, {23, 12}, {26, 13}, {29, 14},
                                 {31, 15}, {33, 16}, {35, 17}, {37, 18}, {39, 19}};
    for (const Step& s : steps)
        if (level <= s.upTo) return s.percent;
    return 20;
}

void InGameMainLayer::timeUp() {
    for (Sprite* effect : {insaneEffect1.get(), insaneEffect2.get()})
        if (effect) effect->removeFromParent(true);

    MySingleton* round = MySingleton::sharedGameManager();
    round->inputEnabled = false;
    // The board stays closed even if the pause screen's resume turns
    // inputEnabled back on during the caption or the fly-away.
    roundOver = true;
    hideCursor();
    unschedule(&InGameMainLayer::countDown);

    // The field changes meaning here, from moves to stars, so this must run once a round: 30 moves
    // become 85, and a second pass would make that 125.
    round->roundMatchCount = starsForMoves(round->roundMatchCount);
    GameScene* game = GameScene::sharedScene();
    game->decodeAhead(GameScene::Next::Results);
    game->writeGameData();
    game->readGameData();

    float share = static_cast<float>(levelBonusPercent(game->global_CurrentLevel) * 0.01);
    float score = static_cast<float>(round->roundScore);
    // The fraction is cut off. A score of 10000 at level 10 gains 4 percent and becomes 10400.
    round->roundScore = static_cast<int>(score + score * share);

    // The move search earlier in this same tick may have queued a shuffle, which would disturb the
    // fly-away. Clearing the selectors also ends extraCountDown if the insane mode is still
    // running.
    stopAllActions();
    unscheduleAllSelectors();

    Size win = Director::get().winSize();
    Sprite* caption = Sprite::createWithSpriteFrameName("timesup_text.png");
    caption->setPosition(win.width / 2, win.height / 2);
    caption->setScale(1.3f);
    caption->runAction(Sequence::create({FadeIn::create(0.5f), DelayTime::create(1.0f), FadeOut::create(1.0f),
                                         CallFunc::create(this, &InGameMainLayer::unloadTimesUpAlert)}));
    addChild(caption, 100, 50);
}

void InGameMainLayer::unloadTimesUpAlert() {
    // The counter must start at zero, because the results open when it equals 56 and every visible
    // cell adds one, filled or empty.
    tilesLanded = 0;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            float x = static_cast<float>(engine::lrand48() % 480);
            float y = static_cast<float>(engine::lrand48() % 480);
            // Rows 1 and 5 fly to negative x and rows 3 and 7 to negative y; the even rows keep
            // both values positive.
            if (r % 4 == 1) x = -x;
            if (r % 4 == 3) y = -y;
            Box* tile = board[c][r];
            if (!tile) {
                // Nothing to fly: count it at once so the hand-over still comes.
                tileUnloadCounter();
                continue;
            }
            tile->runAction(Sequence::create({Spawn::create({MoveTo::create(1.0f, {x, y}), FadeOut::create(1.0f),
                                                             ScaleTo::create(1.0f, 0.01f, 0.01f)}),
                                              CallFunc::create(this, &InGameMainLayer::tileUnloadCounter)}));
        }
    }
}

// Reached from tileUnloadCounter on the last tile, when roundScore already includes the level
// bonus.
void InGameMainLayer::loadGameOverTransition() {
    GameOverLayer* results = GameOverLayer::create(MySingleton::sharedGameManager()->roundScore);
    GameScene::sharedScene()->addChild(results, 10);
}
