// The headless script driver.
#include "app/driver.h"

#include "app/dump.h"
#include "app/save_watch.h"
#include "engine/engine.h"
#include "engine/render/render.h"

namespace app {

namespace {
// Every scripted touch uses this one id, so a down, its moves and its up belong to the same
// finger.
constexpr int kFingerId = 0;
}  // namespace

// The clock moves last, so code run by the director step sees the wall time from before this tick.
// Saves made in the step are looked at before the clock moves.
bool ScriptDriver::tick() {
    engine::Director& d = engine::Director::get();
    if (!background_) d.step();
    saveWatch().check(d.store());
    clock_.step();
    return !d.hasEnded();
}

// Stops at the first tick that ends the game. A count of zero or less runs nothing and returns
// true.
bool ScriptDriver::ticks(long long n) {
    for (long long i = 0; i < n; ++i)
        if (!tick()) return false;
    return true;
}

bool ScriptDriver::touch(int phase, engine::Vec2 p) {
    engine::Director::get().input().queueTouch(static_cast<engine::TouchPhase>(phase), kFingerId, p);
    return tick();
}

bool ScriptDriver::key(engine::Key k, bool down) {
    engine::Director::get().input().queueKey(k, down);
    return tick();
}

// The return value says whether the run goes on, and result changes only through fail. So false
// with exitCode 0 is a quit or the end of the game, and false with exitCode 1 is a file that could
// not be written.
bool ScriptDriver::runOne(const Command& c, DriverResult& result) {
    using Kind = Command::Kind;
    using engine::TouchPhase;
    auto fail = [&](const std::string& message) {
        result.exitCode = 1;
        result.error = "script:" + std::to_string(c.line) + ": " + message;
        return false;
    };
    switch (c.kind) {
    case Kind::Wait: return ticks(waitSteps(c.value));
    case Kind::Tap:
        // The && keeps the second event from being queued once the game has ended on the first.
        return touch(int(TouchPhase::Began), c.points[0]) &&
               touch(int(TouchPhase::Ended), c.points[0]);
    case Kind::Drag:
        // The last point is sent twice, as a move and as the end, so a drag through three points
        // takes four steps.
        if (!touch(int(TouchPhase::Began), c.points.front())) return false;
        for (size_t i = 1; i < c.points.size(); ++i)
            if (!touch(int(TouchPhase::Moved), c.points[i])) return false;
        return touch(int(TouchPhase::Ended), c.points.back());
    case Kind::Down: return touch(int(TouchPhase::Began), c.points[0]);
    case Kind::Move: return touch(int(TouchPhase::Moved), c.points[0]);
    case Kind::Up: return touch(int(TouchPhase::Ended), c.points[0]);
    case Kind::Back:
        engine::Director::get().input().queueBackKey();
        return tick();
    case Kind::Key: return key(c.key, true) && key(c.key, false);
    case Kind::KeyDown: return key(c.key, true);
    case Kind::KeyUp: return key(c.key, false);
    case Kind::Background:
        // The hook runs only on a real change, so a repeated background command does not notify
        // the game twice. The same holds for foreground below.
        if (!background_ && hooks_.background) hooks_.background();
        background_ = true;
        return !engine::Director::get().hasEnded();
    case Kind::Foreground:
        if (background_ && hooks_.foreground) hooks_.foreground();
        background_ = false;
        return !engine::Director::get().hasEnded();
    // Clock commands move the wall clock alone: no director step runs, so the game meets the new
    // time at its next step.
    case Kind::ClockAdd:
        clock_.add(c.value);
        return true;
    case Kind::ClockSet:
        clock_.set(c.value);
        return true;
    case Kind::Cancel: return touch(int(TouchPhase::Cancelled), c.points[0]);
    case Kind::Volume:
        engine::Director::get().audio().setBackgroundMusicVolume(float(c.value));
        engine::Director::get().audio().setEffectsVolume(float(c.value2));
        return true;
    // Applied before the launch (applyRecord).
    case Kind::Record: return true;
    case Kind::Shot:
        if (!engine::saveScreenshot(c.path)) return fail("cannot write the screenshot " + c.path);
        return true;
    case Kind::Dump:
        if (!writeTextFile(c.path, stateDump(audio_, host_)))
            return fail("cannot write the dump " + c.path);
        return true;
    case Kind::Quit: return false;
    }
    // Reached only by a kind that no case handles, and ends the run.
    return false;
}

void ScriptDriver::start() {
    clock_.start();
}

// The commands after the one that ends the run are not carried out.
DriverResult ScriptDriver::run(const std::vector<Command>& commands) {
    DriverResult result;
    start();
    for (const Command& c : commands)
        if (!runOne(c, result)) break;
    return result;
}

}  // namespace app
