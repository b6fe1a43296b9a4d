// What every module may know of the frame loop: the design size, whether a
// step is running (what is added now first runs next step), whether the
// program was asked to end. The director keeps it; timers, actions, input
// and nodes read it without depending on the director.
#pragma once
#include "engine/core/geometry.h"

namespace engine {

struct LoopState {
    Size design{480, 800};
    bool stepping = false;
    bool ended = false;
};

LoopState& loop();

}  // namespace engine
