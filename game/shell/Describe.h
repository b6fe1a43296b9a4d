// The game's state by code name, for the state dump of the headless driver
// and for tests.
#pragma once
#include "engine/core/fields.h"

namespace gamedump {

// Every field of the player record and of GameScene's shared state.
void record(engine::FieldSink& out);
// The MySingleton fields.
void round(engine::FieldSink& out);
// The round layer's int, float and bool fields; false when no round layer exists.
bool layer(engine::FieldSink& out);

struct Cell {
    bool present = false;
    int kind = 0, powerType = 0;
    float x = 0, y = 0;
    bool visible = false;
    float scale = 1;
};
// board[column][row]; false when no round layer exists.
bool board(Cell out[7][9]);

}  // namespace gamedump
