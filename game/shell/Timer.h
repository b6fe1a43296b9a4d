// The game's clock: calendar time in whole seconds.
#pragma once

class Timer {
public:
    static double getCurrentTimeFromTimer();
};
