// The touch handlers: growing a chain along rows and columns, clearing it when
// the finger lifts, and the order in which the touch end hands over to
// scoring, special tiles, the combo, gravity and tile generation.
#include <cstdio>

#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/MySingleton.h"

using namespace engine;

namespace {

// The one touch of a set this layer follows, or null.
Touch* trackedTouch(const std::vector<Touch*>& touches, int id) {
    for (Touch* t : touches)
        if (t->id == id) return t;
    return nullptr;
}

}  // namespace

// The board's touch area: every visible cell of the 62-point grid from (57,
// 105), the top row's upper edge (570) included, and a few points below and
// above; it moves up with yOffset like the board.
constexpr float kAreaLeft = 21, kAreaRight = 460, kAreaBottom = 66, kAreaTop = 578;

bool InGameMainLayer::insideTouchArea(Vec2 p) const {
    return p.x > kAreaLeft && p.x < kAreaRight && p.y > kAreaBottom + yOffset &&
           p.y < kAreaTop + yOffset;
}

static void selectTile(InGameMainLayer* layer, Box* tile) {
    tile->setScale(0.6f);
    Sprite* glow = Sprite::create("glowNew.png");
    glow->setPosition(tile->getPosition());
    glow->setScale(0.7f);
    layer->addChild(glow, -1);
    layer->chainGlows.push_back(glow);
}

static void removeGlows(InGameMainLayer* layer) {
    for (Sprite* glow : layer->chainGlows) glow->removeFromParent(true);
    layer->chainGlows.clear();
}

// Every tile back to unselected at full size.
static void unmarkBoard(InGameMainLayer* layer) {
    for (int c = 0; c < InGameMainLayer::kColumns; ++c) {
        for (int r = 0; r < InGameMainLayer::kRows; ++r) {
            Box* tile = layer->board[c][r];
            if (!tile) continue;
            tile->inChain = 0;
            tile->touched = false;
            tile->setScale(1.0f);
        }
    }
}

void InGameMainLayer::abandonGesture() {
    removeGlows(this);
    unmarkBoard(this);
    chainBroken = false;
    chainLength = lastChainLength = 0;
    touchActive = singleTap = false;
}

void InGameMainLayer::cutOffGesture() {
    abandonGesture();
    gestureTouchId = -1;
}

void InGameMainLayer::touchesBegan(const std::vector<Touch*>& touches) {
    // One finger at a time: a second one is ignored while a gesture is open.
    if (touches.empty()) return;
    Touch* touch = touches.front();
    if (touch->id != InputDispatcher::kKeyTouchId) hideCursor();
    if (gestureTouchId != -1 && gestureTouchId != touch->id) return;
    gestureTouchId = touch->id;
    // Whatever an earlier gesture that never got its end left marked.
    abandonGesture();
    if (!takesInput()) return;

    Vec2 p = convertToNodeSpace(touch->getLocation());
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            Box* tile = board[c][r];
            if (!tile || !tile->boundingBox().containsPoint(p)) continue;
            tile->touched = true;
            tile->inChain = 1;
            chainKind = tile->kind;
            chainLength += 1;
            selectTile(this, tile);
            singleTap = touchActive = true;
            lastCell = {float(c), float(r)};
        }
    }
}

// Tiles that count in the chain (a tile of another colour restarts
// chainLength, not this).
static int countedTiles(InGameMainLayer* layer) {
    int n = 0;
    for (int c = 0; c < InGameMainLayer::kColumns; ++c)
        for (int r = 0; r < InGameMainLayer::kRows; ++r)
            if (layer->board[c][r] && layer->board[c][r]->inChain) ++n;
    return n;
}

// The finger re-entered a counted tile: nothing counts until it lifts, and
// the board shows nothing selected from now on.
static void voidChain(InGameMainLayer* layer) {
    unmarkBoard(layer);
    removeGlows(layer);
    layer->chainLength = 0;
    layer->lastCell = {0, 0};
    layer->touchActive = true;
    layer->chainBroken = true;
}

void InGameMainLayer::touchesMoved(const std::vector<Touch*>& touches) {
    Touch* touch = trackedTouch(touches, gestureTouchId);
    if (!touch || !takesInput()) return;

    Vec2 p = convertToNodeSpace(touch->getLocation());
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kVisibleRows; ++r) {
            Box* tile = board[c][r];
            if (!tile || !tile->boundingBox().containsPoint(p)) continue;
            bool isLast = c == int(lastCell.x) && r == int(lastCell.y);
            bool inLine = c == int(lastCell.x) || r == int(lastCell.y);
            if (tile->touched || chainBroken || !inLine) {
                if (tile->inChain && !isLast && countedTiles(this) > 1) voidChain(this);
                continue;
            }
            tile->touched = true;
            lastCell = {float(c), float(r)};
            log("touch mutliple call");
            if (tile->kind == chainKind) {
                selectTile(this, tile);
                chainLength += 1;
                tile->inChain = 1;
                if (chainLength > 1) singleTap = false;
            } else {
                // Another colour restarts the count; earlier tiles stay
                // counted. Not in the chain, it is not shown selected.
                chainLength = 0;
                touchActive = true;
            }
        }
        if (!insideTouchArea(p)) {
            unmarkBoard(this);
            chainBroken = false;
            chainLength = 0;
            removeGlows(this);
            return;
        }
    }
}

void InGameMainLayer::touchesCancelled(const std::vector<Touch*>& touches) {
    if (!trackedTouch(touches, gestureTouchId)) return;
    gestureTouchId = -1;
    abandonGesture();
}

// Removes every counted tile of a chain of three or more, with its blast.
static void clearChain(InGameMainLayer* layer) {
    for (int c = 0; c < InGameMainLayer::kColumns; ++c) {
        for (int r = 0; r < InGameMainLayer::kRows; ++r) {
            Box* tile = layer->board[c][r];
            if (layer->chainLength <= 2 || !tile) continue;
            log("matches are not zero");
            if (!tile->inChain) continue;
            layer->addBurst(tile->getPosition());
            if (tile->powerType == kPowerSuper) layer->bomberTilesCleared += 1;
            layer->removeTile(c, r);
        }
    }
}

void InGameMainLayer::touchesEnded(const std::vector<Touch*>& touches) {
    Touch* touch = trackedTouch(touches, gestureTouchId);
    if (!touch) return;
    gestureTouchId = -1;

    removeGlows(this);
    lastMoveSecond = roundSecond;
    lastChainLength = chainLength;
    if (!takesInput()) {
        // The pause screen or the time-up took over mid-gesture: leave no
        // chain behind for the next one.
        abandonGesture();
        return;
    }

    Vec2 p = convertToNodeSpace(touch->getLocation());
    clearChain(this);
    ScoreValue();
    fireTappedSpecials(p);
    bool fired = bombFired || laneFired || starFired || sameTileFired || splashFired || timerFired;
    comboAfterMove(chainLength >= 3 || fired);
    DroppingTiles();
    generateSpecialTiles();
    comboAfterDrop();

    unmarkBoard(this);
    chainBroken = false;
    updateLaneMeter();

    char text[32];
    std::snprintf(text, sizeof text, "%d", MySingleton::sharedGameManager()->roundScore);
    if (scoreLabel) scoreLabel->setString(text);

    lastChainLength = chainLength = 0;
    VisibilityFalse();
    touchActive = singleTap = false;
    clearFiredSpecials();
}

void InGameMainLayer::ScoreValue() {
    int n = lastChainLength;
    if (n < 3) return;
    int bonus = n <= 4 ? 0 : n <= 12 ? 100 * (n - 3) : 1000;
    int points = 60 * n + bonus;
    if (insaneMode) points *= 2;
    MySingleton::sharedGameManager()->roundScore += points;
}
