// Tells the player when their record cannot be saved (a read-only data
// directory, a full disk): once each time saving starts to fail, on stderr,
// in the log and as a short text for the screen. The record stays in memory
// and every later save tries again; a save that works ends the failing spell.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace engine {
class SettingsStore;
}

namespace app {

class SaveWatch {
public:
    // Where the long message goes; stderr by default.
    explicit SaveWatch(std::function<void(const std::string&)> say = {});
    // Looks at the writes finished since the last call: when saving has just
    // started to fail, says so and returns the text to show on screen;
    // otherwise "".
    std::string check(engine::SettingsStore& store);

private:
    std::function<void(const std::string&)> say_;
    uint64_t seen_ = 0;
    bool failing_ = false;
};

// The program's own, shared by the window, the headless driver and the exit.
SaveWatch& saveWatch();

}  // namespace app
