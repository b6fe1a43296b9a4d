// Round-layer part of the state dump (filled in with the round layer).
#include "game/shell/Describe.h"

namespace gamedump {

bool layer(engine::FieldSink&) { return false; }
bool board(Cell[7][9]) { return false; }

}  // namespace gamedump
