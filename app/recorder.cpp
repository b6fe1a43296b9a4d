#include "app/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "app/dump.h"
#include "app/script.h"

namespace app {

std::string waitLine(uint64_t steps) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "wait %.6f\n", double(steps) / 60.0);
    return buf;
}

InputRecorder::InputRecorder(double startEpoch, bool tall) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "# Recorded by gloamhollow --record. Replay with:\n"
                  "#   gloamhollow --headless --clock %.0f%s --data-dir DIR --script FILE\n",
                  std::floor(startEpoch), tall ? " --tall" : "");
    header_ = buf;
}

void InputRecorder::waitUntil(uint64_t step) {
    if (step > next_) body_ += waitLine(step - next_);
    if (step > next_) next_ = step;
}

static std::string pointLine(const char* cmd, engine::Vec2 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %.9g %.9g\n", cmd, double(p.x), double(p.y));
    return buf;
}

void InputRecorder::touch(Touch kind, engine::Vec2 p, uint64_t step) {
    waitUntil(step);
    body_ += pointLine(kind == Touch::Down ? "down" : kind == Touch::Move ? "move" : "up", p);
    next_ = step + 1;
}

void InputRecorder::back(uint64_t step) {
    waitUntil(step);
    body_ += "back\n";
    next_ = step + 1;
}

void InputRecorder::key(engine::Key key, bool down, uint64_t step) {
    waitUntil(step);
    body_ += keyCommand(key, down) + "\n";
    next_ = step + 1;
}

void InputRecorder::background(uint64_t step) {
    waitUntil(step);
    body_ += "background\n";
}

void InputRecorder::foreground(double secondsAway) {
    // In the background a wait moves only the wall clock.
    long long steps = std::llround(std::max(0.0, secondsAway) * 60.0);
    if (steps > 0) body_ += waitLine(uint64_t(steps));
    body_ += "foreground\n";
}

std::string InputRecorder::text(uint64_t endStep) const {
    InputRecorder copy = *this;
    copy.waitUntil(endStep);
    return header_ + copy.body_ + "quit\n";
}

bool InputRecorder::save(const std::string& path, uint64_t endStep) const {
    return writeTextFile(path, text(endStep));
}

}  // namespace app
