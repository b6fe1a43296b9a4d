// The wall clock of a stepped run (the headless driver, the game tests): it
// reads base + steps / 60, computed afresh at each step so that a long wait
// gathers no rounding error (180 s of steps is exactly 180 s on the clock).
// Whoever else sets the wall clock (a test) starts a new count from there.
// The window keeps the same clock, so that its recording needs a clock line
// only where real time has drifted from what a replay computes.
#pragma once

namespace app {

class SteppedClock {
public:
    // Counts from the wall clock's present time.
    void start();
    // One step of 1/60 s.
    void step();
    // Moves the base by `seconds`; the steps counted stay.
    void add(double seconds);
    // Starts a new count at `epoch`.
    void set(double epoch);

private:
    void apply();
    double base_ = 0, lastSet_ = 0;
    long long steps_ = 0;
};

}  // namespace app
