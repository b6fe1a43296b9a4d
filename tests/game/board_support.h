// Laying out exact boards for the round-layer tests.
//
//   layBoard(layer, {"rrgrrrb",    // row 7 (top visible row)
//                    ...,
//                    "pgbrpgb"});  // row 0
//
// Eight rows give rows 7..0 and leave the hidden row as it is; nine rows give
// row 8 first. One character per column, 0..6:
//   r g b p   red, grey, brown, purple (plain tiles)
//   R G B P   super tiles of those colours (kPowerSuper)
//   X         bomb                 S  star
//   1 2 3 4   same-tile removers red, blue, yellow, purple
//   5 6 7 8   splash tiles red, blue, brown, silver
//   T         timer                L  lane clearer
//   .         empty cell
#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "game/board/Box.h"
#include "game/board/InGameMainLayer.h"
#include "tests/game/fixture.h"

namespace boardtest {

struct TileCode {
    char code;
    const char* name;
    int powerType;
};

inline const TileCode* tileCode(char c) {
    static const TileCode codes[] = {
        {'r', "red", kPowerNone}, {'g', "grey", kPowerNone},
        {'b', "brown", kPowerNone}, {'p', "purple", kPowerNone},
        {'R', "redSuper", kPowerSuper}, {'G', "greySuper", kPowerSuper},
        {'B', "brownSuper", kPowerSuper}, {'P', "purpleSuper", kPowerSuper},
        {'X', "bomberTile", kPowerBomb}, {'S', "StarPowerTile", kPowerStar},
        {'1', "RedColorRemonedTile", kPowerSameTile}, {'2', "BlueColorRemonedTile", kPowerSameTile},
        {'3', "YellowColorRemonedTile", kPowerSameTile}, {'4', "PurpleColorRemonedTile", kPowerSameTile},
        {'5', "BigBombTileRed", kPowerSplash}, {'6', "BigBombTileBlue", kPowerSplash},
        {'7', "BigBombTileBrown", kPowerSplash}, {'8', "BigBombTileSilver", kPowerSplash},
        {'T', "TimerTile", kPowerTimer}, {'L', "laneClearer", kPowerLane},
    };
    for (const TileCode& t : codes)
        if (t.code == c) return &t;
    return nullptr;
}

// Replaces the tiles of the given rows (top row first) by tiles of the named
// codes; visibility as after a touch end (row 8 hidden).
inline void layBoard(InGameMainLayer* layer, const std::vector<std::string>& rows) {
    if (rows.size() != 8 && rows.size() != 9)
        throw std::invalid_argument("layBoard wants 8 or 9 rows");
    int top = static_cast<int>(rows.size()) - 1;
    for (int i = 0; i <= top; ++i) {
        const std::string& line = rows[i];
        if (line.size() != 7) throw std::invalid_argument("layBoard row needs 7 cells: " + line);
        int row = top - i;
        for (int c = 0; c < 7; ++c) {
            if (layer->board[c][row]) layer->removeTile(c, row);
            if (line[c] == '.') continue;
            const TileCode* code = tileCode(line[c]);
            if (!code) throw std::invalid_argument(std::string("layBoard: unknown code ") + line[c]);
            Box* tile = layer->placeTile(code->name, c, row);
            tile->powerType = code->powerType;
            tile->setVisible(row < 8);
        }
    }
}

// The code of a cell's tile ('.' when empty, '?' when not in the table).
inline char codeAt(InGameMainLayer* layer, int column, int row) {
    Box* tile = layer->board[column][row];
    if (!tile) return '.';
    static const char plain[] = "?rgbp";
    if (tile->powerType == kPowerNone && tile->kind >= 1 && tile->kind <= 4) return plain[tile->kind];
    if (tile->powerType == kPowerSuper && tile->kind >= 1 && tile->kind <= 4) return "?RGBP"[tile->kind];
    switch (tile->powerType) {
    case kPowerBomb: return 'X';
    case kPowerStar: return 'S';
    case kPowerSameTile: return tile->kind >= 11 && tile->kind <= 14 ? "1234"[tile->kind - 11] : '?';
    case kPowerSplash: return tile->kind >= 7 && tile->kind <= 10 ? "5678"[tile->kind - 7] : '?';
    case kPowerTimer: return 'T';
    case kPowerLane: return 'L';
    }
    return '?';
}

// A row as codes, column 0 first.
inline std::string rowCodes(InGameMainLayer* layer, int row) {
    std::string s;
    for (int c = 0; c < 7; ++c) s += codeAt(layer, c, row);
    return s;
}

// The centre of a cell where its tile would sit (the tile image size sets
// the cell).
inline engine::Vec2 cellCentre(InGameMainLayer* layer, int column, int row) {
    engine::Size size(62, 62);
    if (Box* any = layer->board[0][0]) size = any->getContentSize();
    return layer->cellPosition(column, row, size);
}

// Every tile of the board, to tell later which of them were removed.
struct Snapshot {
    engine::Weak<Box> tiles[7][9];
    explicit Snapshot(InGameMainLayer* layer) {
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r) tiles[c][r] = layer->board[c][r];
    }
    // The tile first in that cell is no longer on the layer.
    bool removed(int column, int row) const {
        Box* t = tiles[column][row].get();
        return !t || !t->getParent();
    }
    int removedCount() const {
        int n = 0;
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 9; ++r) n += removed(c, r);
        return n;
    }
};

}  // namespace boardtest

// A round on the headless game: menu, then the round layer through the
// root's addGameLayer, stepped until play starts.
class BoardFixture : public GameFixture {
protected:
    // With `frozen` the round clock is unscheduled, so that no tick (move
    // search, reshuffle, expiry) runs unless the test calls it.
    InGameMainLayer* startRound(bool frozen = true) {
        launchToMenu();
        engine::SpriteFrameCache::get().addSpriteFramesWithFile("In_Game.plist");
        game()->addGameLayer(nullptr);
        for (int i = 0; i < 600 && !game()->roundInProgress; ++i) step();
        layer_ = InGameMainLayer::sharedScene();
        if (layer_ && frozen) layer_->unschedule(&InGameMainLayer::countDown);
        // Let the go caption's first frame pass.
        step();
        return layer_;
    }
    InGameMainLayer* layer() { return layer_; }

    engine::Vec2 at(int column, int row) { return boardtest::cellCentre(layer_, column, row); }
    void tapCell(int column, int row) {
        engine::Vec2 p = at(column, row);
        tap(p.x, p.y);
    }
    void dragCells(const std::vector<std::pair<int, int>>& cells) {
        std::vector<engine::Vec2> pts;
        for (auto [c, r] : cells) pts.push_back(at(c, r));
        drag(pts);
    }
    void lay(const std::vector<std::string>& rows) { boardtest::layBoard(layer_, rows); }
    // A second finger, by id.
    void finger(engine::TouchPhase phase, int id, engine::Vec2 p) {
        engine::Director::get().input().queueTouch(phase, id, p);
        step();
    }

    InGameMainLayer* layer_ = nullptr;
};
