// --record: the player's input in a window written as a headless script.
//
// The window hands the director at most one input event per step, so every
// event has its own step number; the script replays each event with the
// same number of steps before it (a touch or back command runs one step
// itself), and the time spent in the background as a wait there.
#pragma once
#include <cstdint>
#include <string>
#include "engine/core/geometry.h"
#include "engine/scene/scene.h"

namespace app {

class InputRecorder {
public:
    // `startEpoch` and `tall` go into the replay hint at the top.
    InputRecorder(double startEpoch, bool tall);

    enum class Touch { Down, Move, Up };
    // `step` = the number of director steps run before the one handling it.
    void touch(Touch kind, engine::Vec2 design, uint64_t step);
    void back(uint64_t step);
    // A key or gamepad button pressed or released.
    void key(engine::Key key, bool down, uint64_t step);
    void background(uint64_t step);
    void foreground(double secondsAway);
    // The script so far, ending with a final wait up to `step` and quit.
    std::string text(uint64_t endStep) const;
    bool save(const std::string& path, uint64_t endStep) const;

private:
    void waitUntil(uint64_t step);
    std::string body_;
    std::string header_;
    uint64_t next_ = 0;    // steps the replay has run so far
};

// "wait S" for a number of steps, S written so that round(S * 60) == steps.
std::string waitLine(uint64_t steps);

}  // namespace app
