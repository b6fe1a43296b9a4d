// The board cursor: keys and gamepad turned into the finger's touches, so the
// chain rules stay in the touch handlers alone.
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/GameScene.h"

using namespace engine;

namespace {

constexpr int kCursorZ = 50;   // over the tiles and glows, under the captions

// Tile images are all one size; the first tile on the board gives it.
Size tileSize(const InGameMainLayer* layer) {
    for (int c = 0; c < InGameMainLayer::kColumns; ++c)
        for (int r = 0; r < InGameMainLayer::kVisibleRows; ++r)
            if (Box* tile = layer->board[c][r]) return tile->getContentSize();
    return {62, 62};
}

Vec2 cursorCentre(const InGameMainLayer* layer) {
    return layer->cellPosition(layer->cursorColumn, layer->cursorRow, tileSize(layer));
}

void placeRing(InGameMainLayer* layer) {
    Size size = tileSize(layer);
    Vec2 centre = cursorCentre(layer);
    layer->cursorRing->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
    layer->cursorRing->setContentSize(size);
}

bool isArrow(Key key) {
    return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
}

}  // namespace

void InGameMainLayer::hideCursor() {
    cursorShown = false;
    if (cursorRing) cursorRing->setVisible(false);
}

bool InGameMainLayer::keyPressed(Key key) {
    InputDispatcher& input = Director::get().input();
    if (key == Key::Start) {
        input.backKeyNow();
        return true;
    }
    if (roundOver) return true;
    if (!isArrow(key) && key != Key::Press) return true;  // Tab: nothing on the board
    if (!cursorRing) {
        cursorRing = FocusRing::create();
        cursorRing->setColor(GameScene::kFocusColour);
        addChild(cursorRing, kCursorZ);
    }
    if (!cursorShown) {
        // The first key shows where the cursor is, and does nothing else.
        cursorShown = true;
        cursorRing->setVisible(true);
        placeRing(this);
        return true;
    }
    if (key == Key::Press) {
        cursorHeld = true;
        input.keyTouchNow(TouchPhase::Began, convertToWorldSpace(cursorCentre(this)));
        return true;
    }
    int column = cursorColumn + (key == Key::Right) - (key == Key::Left);
    int row = cursorRow + (key == Key::Up) - (key == Key::Down);
    if (column < 0 || column >= kColumns || row < 0 || row >= kVisibleRows) return true;
    cursorColumn = column;
    cursorRow = row;
    placeRing(this);
    if (cursorHeld) input.keyTouchNow(TouchPhase::Moved, convertToWorldSpace(cursorCentre(this)));
    return true;
}

void InGameMainLayer::keyReleased(Key key) {
    if (key != Key::Press || !cursorHeld) return;
    cursorHeld = false;
    Director::get().input().keyTouchNow(TouchPhase::Ended, convertToWorldSpace(cursorCentre(this)));
}
