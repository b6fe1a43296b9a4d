// The wall clock the game reads (lives regeneration, first-run time).
// Real time by default; tests and the headless driver set it and move it.
#pragma once

namespace engine {

class WallClock {
public:
    // Calendar time in seconds since the Unix epoch (fractions kept when set).
    static double now();
    static void useRealTime();
    // Switches to a manual clock at `epoch` seconds.
    static void set(double epoch);
    // Moves a manual clock; no effect on the real clock.
    static void advance(double seconds);
    static bool isManual();
    // The system's calendar time with its fractions, whatever the mode
    // (for drivers that keep a clock of their own in step with it).
    static double system();
};

}  // namespace engine
