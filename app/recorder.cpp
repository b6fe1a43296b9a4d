/*
 * Turns a session's input into script text as it happens. An event given with a step number first
 * gets a wait for the steps since the last one, then its own command. The methods share next_, the
 * step the replay has reached, so steps must not go backwards. save() writes out what text() puts
 * together.
 */
#include "app/recorder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "app/dump.h"
#include "app/script.h"

namespace app {

std::string waitLine(uint64_t steps) {
    char buf[64];
    // Six decimals are enough to get the count back: one step is written as 0.016667, and 0.016667
    // * 60 = 1.00002 rounds to 1.
    std::snprintf(buf, sizeof buf, "wait %.6f\n", double(steps) / 60.0);
    return buf;
}

// The keys and values a record line can carry: the game's keys are plain
// words, so anything else is left out rather than misread.
static std::string recordLine(const engine::SettingsStore::Values& values) {
    std::string line = "record";
    for (const auto& [key, value] : values) {
        bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
        });
        if (!plain || value.size() < 3) continue;
        if (value.compare(0, 2, "b:") == 0) line += " " + key + (value == "b:1" ? "=true" : "=false");
        else line += " " + key + "=" + value.substr(2);
    }
    // With no key to write this is a bare "record", which still parses and makes the replay start
    // from an emptied store.
    return line + "\n";
}

static std::string epochText(double epoch) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", epoch);
    return buf;
}

double recordedEpoch(double epoch) { return std::strtod(epochText(epoch).c_str(), nullptr); }

InputRecorder::InputRecorder(double startEpoch, bool tall, const engine::SettingsStore::Values* record) {
    header_ = "# Recorded by gloamhollow --record. Replay with:\n"
              "#   gloamhollow --headless --clock " + epochText(startEpoch) + (tall ? " --tall" : "") +
              " --data-dir DIR --script FILE\n";
    if (record) header_ += "# The saved record the session started from:\n" + recordLine(*record);
}

void InputRecorder::volumes(float music, float effects) {
    if (music == 1.0f && effects == 1.0f) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "volume %.9g %.9g\n", double(music), double(effects));
    body_ += buf;
}

void InputRecorder::clock(double epoch, uint64_t step) {
    waitUntil(step);
    body_ += "clock =" + epochText(epoch) + "\n";
}

void InputRecorder::waitUntil(uint64_t step) {
    // At step 10 with next_ at 4 this writes six steps, "wait 0.100000"; a step already reached
    // adds nothing.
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
    // Indexed by the enum's value, so the order must stay that of Touch.
    static const char* const names[] = {"down", "move", "up", "cancel"};
    body_ += pointLine(names[int(kind)], p);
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

// The wait leaves next_ alone, since time away is not counted in director steps; 2.5 seconds give
// 150 and "wait 2.500000".
uint64_t InputRecorder::foreground(double secondsAway) {
    // In the background a wait moves only the wall clock.
    long long steps = std::llround(std::max(0.0, secondsAway) * 60.0);
    if (steps > 0) body_ += waitLine(uint64_t(steps));
    body_ += "foreground\n";
    return uint64_t(std::max(0LL, steps));
}

std::string InputRecorder::text(uint64_t endStep) const {
    // Working on a copy keeps the closing wait out of the recording, which can go on after a save.
    InputRecorder copy = *this;
    copy.waitUntil(endStep);
    return header_ + copy.body_ + "quit\n";
}

bool InputRecorder::save(const std::string& path, uint64_t endStep) const {
    return writeTextFile(path, text(endStep));
}

}  // namespace app
