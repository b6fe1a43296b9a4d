// Round-layer part of the state dump: the layer's plain fields by code name
// and the 7 x 9 board.
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "game/shell/Describe.h"

namespace gamedump {

// Writes through the current round layer and returns false, with nothing written to the sink, when
// no round exists. A caller must check the result before it treats the dump as complete. Nothing
// on the layer is changed.
bool layer(engine::FieldSink& out) {
    InGameMainLayer* l = InGameMainLayer::sharedScene();
    if (!l) return false;
// The # operator turns the member's name into the output key, so INT_FIELD(chainKind) writes the
// key "chainKind" with the value of l->chainKind. Renaming a member therefore renames its key for
// whoever reads the dump.
#define INT_FIELD(f) out.fieldInt(#f, l->f)
#define FLOAT_FIELD(f) out.fieldFloat(#f, l->f)
#define BOOL_FIELD(f) out.fieldBool(#f, l->f)
    INT_FIELD(gridOriginX);
    INT_FIELD(gridOriginY);
    FLOAT_FIELD(yOffset);
    INT_FIELD(tilesLanded);

    INT_FIELD(chainKind);
    INT_FIELD(chainLength);
    out.fieldFloat("lastCell.x", l->lastCell.x);
    out.fieldFloat("lastCell.y", l->lastCell.y);
    BOOL_FIELD(chainBroken);
    BOOL_FIELD(singleTap);
    BOOL_FIELD(touchActive);
    INT_FIELD(lastChainLength);
    INT_FIELD(lastMoveSecond);
    INT_FIELD(bomberTilesCleared);
    INT_FIELD(bombFired);
    INT_FIELD(laneFired);
    INT_FIELD(starFired);
    INT_FIELD(sameTileFired);
    INT_FIELD(splashFired);
    INT_FIELD(timerFired);
    INT_FIELD(laneCleared);
    INT_FIELD(starCleared);
    INT_FIELD(sameCleared);
    INT_FIELD(bombCleared);
    // Holds -1 while no finger is followed, so readers must accept a negative number here.
    INT_FIELD(gestureTouchId);
    INT_FIELD(cursorColumn);
    INT_FIELD(cursorRow);
    BOOL_FIELD(cursorShown);
    BOOL_FIELD(cursorHeld);

    INT_FIELD(roundSecond);
    INT_FIELD(comboCount);
    INT_FIELD(comboFirstSecond);
    INT_FIELD(comboTenthSecond);
    BOOL_FIELD(insaneMode);
    INT_FIELD(insaneIdleTicks);
    BOOL_FIELD(roundOver);

    INT_FIELD(timerPowerCounter);
    INT_FIELD(starPowerCounter);
    INT_FIELD(splashPowerCounter);
    INT_FIELD(sameTilePowerCounter);
    BOOL_FIELD(timerTileOnBoard);
    BOOL_FIELD(splashTileOnBoard);
    BOOL_FIELD(starTileOnBoard);
    BOOL_FIELD(sameTileTileOnBoard);
    INT_FIELD(timerTileBornAt);
    INT_FIELD(splashTileBornAt);
    INT_FIELD(starTileBornAt);
    INT_FIELD(sameTileBornAt);
    FLOAT_FIELD(laneMeter);
    FLOAT_FIELD(laneMeterStep);
    INT_FIELD(splashDepth);
    INT_FIELD(splashKind);

    INT_FIELD(instructionPage);
#undef INT_FIELD
#undef FLOAT_FIELD
#undef BOOL_FIELD
    return true;
}

// The array bounds repeat kColumns and kRows and must change with them. Row 8, the hidden row, is
// copied too and is told apart by its visible flag. When there is no round the array is left as it
// was.
bool board(Cell out[7][9]) {
    InGameMainLayer* l = InGameMainLayer::sharedScene();
    if (!l) return false;
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 9; ++r) {
            Box* tile = l->board[c][r];
            Cell& cell = out[c][r];
            // Each cell is reset before the null check, so an array used for an earlier dump keeps
            // no old tile in a cell that is now empty.
            cell = Cell();
            if (!tile) continue;
            cell.present = true;
            cell.kind = tile->kind;
            cell.powerType = tile->powerType;
            // This is the tile's position at this moment, not its cell's centre: during the
            // drop-in a tile still reads up to 480 points above the cell it belongs to.
            cell.x = tile->getPositionX();
            cell.y = tile->getPositionY();
            cell.visible = tile->isVisible();
            cell.scale = tile->getScale();
        }
    }
    return true;
}

}  // namespace gamedump
