/*
 * Floors the engine's wall clock, so 1700000002.5 reads as 1700000002.
 */
#include "game/shell/Timer.h"

#include <cmath>

#include "engine/core/clock.h"

double Timer::getCurrentTimeFromTimer() {
    return std::floor(engine::WallClock::now());
}
