// Gravity and refill: after tiles are removed, the tiles above each gap fall
// and every column is topped up from its hidden cell.
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"

using namespace engine;

// The first cell, column by column and bottom up, that wants a drop step: an
// empty play cell under a tile, or an empty hidden cell.
static bool findGap(InGameMainLayer* layer, int& column, int& row) {
    for (int c = 0; c < InGameMainLayer::kColumns; ++c) {
        for (int r = 0; r < InGameMainLayer::kRows; ++r) {
            if (layer->board[c][r]) continue;
            if (r == InGameMainLayer::kRows - 1 || layer->board[c][r + 1]) {
                column = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

void InGameMainLayer::DroppingTiles() {
    int c = 0, r = 0;
    while (findGap(this, c, r)) {
        // Every tile above the gap moves down one cell.
        for (int k = r; k < kRows - 1; ++k) {
            Box* tile = board[c][k + 1];
            if (!tile) continue;
            tile->runAction(MoveTo::create(0.1f, cellPosition(c, k, tile->getContentSize())));
            board[c][k] = tile;
            board[c][k + 1] = nullptr;
        }
        addTiles(c, kRows - 1);
    }
}

void InGameMainLayer::addTiles(int column, int row) {
    const char* name = randomColourName();
    if (board[column][kRows - 1]) return;
    Box* tile = placeTile(name, column, kRows - 1);
    tile->powerType = kPowerNone;
    // One cell above the hidden row, less a point.
    Size size = tile->getContentSize();
    tile->setPosition(gridOriginX + size.width * column, gridOriginY + 9 * size.height - 1);
}

void InGameMainLayer::tileUnloadCounter() {
    if (++tilesLanded == 56) loadGameOverTransition();
}
