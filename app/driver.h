// Runs a parsed script against the director: the headless driver.
//
// Every step is one director step of 1/60 s followed by 1/60 s on the wall
// clock. While the app is in the background the director does not step, but
// a wait still moves the wall clock, as real time would pass. Touch, back and
// key commands queue their event and run one step, so it is handled at once.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "app/script.h"
#include "app/stepped_clock.h"

namespace engine {
class RecordingAudio;
}

namespace app {

class RecordingHost;

// The game's notifications, so the driver can run without the game.
struct AppHooks {
    std::function<void()> background, foreground;
};

struct DriverResult {
    int exitCode = 0;       // 0 done or quit or the game ended, 1 a file could not be written
    std::string error;      // "script:LINE: message" when exitCode != 0
};

class ScriptDriver {
public:
    ScriptDriver(AppHooks hooks, const engine::RecordingAudio* audio, const RecordingHost* host)
        : hooks_(std::move(hooks)), audio_(audio), host_(host) {}
    DriverResult run(const std::vector<Command>& commands);
    bool inBackground() const { return background_; }

    // The same run one command at a time, for drivers that choose each
    // command as they go (the monkey): start() once, then step() per
    // command; false once the run is over (quit, the game ended, an error).
    void start();
    bool step(const Command& c, DriverResult& result) { return runOne(c, result); }

private:
    // One step; false once the game has ended.
    bool tick();
    bool ticks(long long n);
    bool touch(int phase, engine::Vec2 p);
    bool key(engine::Key k, bool down);
    bool runOne(const Command& c, DriverResult& result);

    AppHooks hooks_;
    const engine::RecordingAudio* audio_;
    const RecordingHost* host_;
    bool background_ = false;
    SteppedClock clock_;
};

}  // namespace app
