// --record: the player's input in a window written as a headless script.
//
// The window hands the director at most one input event per step, so every
// event has its own step number; the script replays each event with the
// same number of steps before it (a touch or back command runs one step
// itself), and the time spent in the background as a wait there. The
// header holds what the session read from outside before its first step:
// the wall clock (--clock, to the millisecond), the window height (--tall)
// and the saved record (a record line); a clock line marks where the
// session's wall clock parted from the one the replay computes.
#pragma once
#include <cstdint>
#include <string>
#include "engine/core/geometry.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"

namespace app {

class InputRecorder {
public:
    // `startEpoch` and `tall` go into the replay hint at the top, `record`
    // (the store's values at launch, when given) into a record line.
    InputRecorder(double startEpoch, bool tall, const engine::SettingsStore::Values* record = nullptr);

    enum class Touch { Down, Move, Up, Cancel };
    // `step` = the number of director steps run before the one handling it.
    void touch(Touch kind, engine::Vec2 design, uint64_t step);
    void back(uint64_t step);
    // A key or gamepad button pressed or released.
    void key(engine::Key key, bool down, uint64_t step);
    void background(uint64_t step);
    // The wait written for the time away, in steps.
    uint64_t foreground(double secondsAway);
    // The volumes the session started with (when not both 1, the default).
    void volumes(float music, float effects);
    // The wall clock set to `epoch` before step `step`.
    void clock(double epoch, uint64_t step);
    // The script so far, ending with a final wait up to `step` and quit.
    std::string text(uint64_t endStep) const;
    bool save(const std::string& path, uint64_t endStep) const;

private:
    void waitUntil(uint64_t step);
    std::string body_;
    std::string header_;
    uint64_t next_ = 0;    // steps the replay has run so far
};

// `epoch` as a recording writes it and a replay reads it back (to the
// millisecond), so a session that keeps this value and its replay agree.
double recordedEpoch(double epoch);

// "wait S" for a number of steps, S written so that round(S * 60) == steps.
std::string waitLine(uint64_t steps);

}  // namespace app
