/*
 * Writes the wall clock from a base and a step count, remembering the value to notice outside
 * changes.
 */
#include "app/stepped_clock.h"

#include "engine/core/clock.h"

namespace app {

void SteppedClock::start() {
    base_ = lastSet_ = engine::WallClock::now();
    steps_ = 0;
}

void SteppedClock::step() {
    // Compared exactly: even a tiny difference restarts the count.
    if (engine::WallClock::now() != lastSet_) start();
    ++steps_;
    apply();
}

void SteppedClock::add(double seconds) {
    base_ += seconds;
    apply();
}

void SteppedClock::set(double epoch) {
    base_ = epoch;
    steps_ = 0;
    apply();
}

void SteppedClock::apply() {
    // After set(100), 90 steps give 101.5.
    lastSet_ = base_ + double(steps_) / 60.0;
    engine::WallClock::set(lastSet_);
}

}  // namespace app
