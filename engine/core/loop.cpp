/*
 * Holds the single loop state, built on first use and shared by every caller.
 */
#include "engine/core/loop.h"

namespace engine {

LoopState& loop() {
    static LoopState state;
    return state;
}

}  // namespace engine
