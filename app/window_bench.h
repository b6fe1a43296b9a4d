// What the window benchmark (bench_window) reads from a real window, and a
// player for it. Off unless the environment asks; players never set these.
//
//   GLOAM_BENCH_LOG=FILE   one line a frame, "frame T_MS MS DREW" (time since
//                          start, the frame's own time, 1 when it presented);
//                          "screens T_MS NAME..." when the screens shown
//                          change; "round N T_MS RSS_KB PEAK_KB IMAGES
//                          IMAGE_KB" at each results screen (the images
//                          decoded so far and their pixels); "cpu T_MS
//                          CPU_US" four times a second, the process's CPU
//                          time (every thread) since start.
//   GLOAM_BENCH_PLAY=N     from director step N on (1: at once), plays as the
//                          soak bot does (forward buttons, then a chain of
//                          three dragged cell by cell), through the window's
//                          own touch queue; moves the clock on half an hour
//                          after each round and an hour on the no-lives
//                          popup, so the lives are back.
//   GLOAM_BENCH_STEPS=N    N director steps every frame and no pacing: many
//                          rounds quickly, for memory over rounds.
//   GLOAM_BENCH_TOUR=1     with PLAY, takes the switches a player meets: each
//                          of the menu's sub-screens and back, a round paused
//                          and restarted, a round to the results and back to
//                          the menu, another round from the results. The log
//                          then has "timeup T_MS" at each time-up and "tour
//                          done T_MS" once the round after the second results
//                          screen is in play.
//   GLOAM_BENCH_ROUND=S    with PLAY, each round lasts S seconds (the clock
//                          moved on at its start), so a tour takes less than a
//                          minute.
//
// Depends on the monkey's screen and board helpers.
#pragma once
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "app/probes.h"
#include "engine/engine.h"

namespace app {

class WindowBench {
public:
    using Touch = std::function<void(engine::TouchPhase, engine::Vec2)>;
    static std::unique_ptr<WindowBench> fromEnvironment();
    ~WindowBench();
    // Before a frame's steps: the player's next touch, if it has one.
    void play(const Touch& touch);
    // After a frame: how long it took and whether it presented.
    void frameDone(double ms, bool drew);
    // Steps every frame (0: follow real time); set, the loop does not pace.
    int stepsPerFrame() const { return steps_; }
    // Seconds the player has moved the clock on; the window's real-time
    // clock adds them, or it would set the clock back on the next frame.
    double clockShift() const { return clockShift_; }

private:
    void note(const char* fmt, ...);
    bool planMove();
    bool planForward();
    bool planTour(const std::vector<ButtonSpot>& buttons);
    void press(engine::Vec2 p);
    void moveClock(double seconds);

    std::FILE* log_ = nullptr;
    bool play_ = false;
    int steps_ = 0;
    double clockShift_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::set<std::string> screens_;
    bool onResults_ = false;
    long long rounds_ = 0;
    double nextCpuAt_ = 0;   // ms since start
    // The touches still to send, one a frame, and the step to wait for first.
    struct Planned {
        engine::TouchPhase phase;
        engine::Vec2 point;
    };
    std::vector<Planned> plan_;
    size_t next_ = 0;
    uint64_t waitUntil_ = 0;   // director step
    unsigned startCell_ = 0;
    // The tour: the buttons still to press in order, each taken as done once
    // the screens shown change after a press of it.
    std::vector<std::string> tour_;
    std::set<std::string> pressedOn_;   // the screens when the tour's next was pressed
    bool tourPressed_ = false;
    std::set<std::string> lookedAt_;   // the screens the tour sees, since step lookedSince_
    uint64_t lookedSince_ = 0;
    bool tourDone_ = false;
    int roundSeconds_ = 0;
    bool roundOver_ = false;   // the shown round's time was up at the last frame
    uint64_t roundFrom_ = 0;   // director step the first round came into play
};

}  // namespace app
