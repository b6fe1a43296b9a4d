/*
 * Serves calendar time from one of two sources, chosen by the process-wide flag manual: the system
 * clock or a stored number that moves only through set and advance.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

namespace {
bool manual = false;
double manualNow = 0;
}  // namespace

double WallClock::now() {
    if (manual) return manualNow;
    // std::time counts whole seconds, so real time has no fraction here.
    return static_cast<double>(std::time(nullptr));
}

void WallClock::useRealTime() { manual = false; }

void WallClock::set(double epoch) {
    manual = true;
    manualNow = epoch;
}

void WallClock::advance(double seconds) {
    if (manual) manualNow += seconds;
}

bool WallClock::isManual() { return manual; }

double WallClock::system() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace engine
