// --record: input fed to the director one event per step, written as a
// script, replays with every event handled on the same step, and the time
// away in the background comes back as wall-clock time.
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include "app/driver.h"
#include "app/recorder.h"
#include "app/script.h"
#include "engine/engine.h"

namespace {

// Notes which event arrived on which step.
class Probe : public engine::Layer {
public:
    // Turns on the three kinds of input that the overrides below note, so one probe can watch
    // touches, the back key and keys.
    static Probe* create() {
        Probe* p = engine::make<Probe>();
        p->setTouchEnabled(true);
        p->setBackKeyEnabled(true);
        p->setKeysEnabled(true);
        return p;
    }
    void touchesBegan(const std::vector<engine::Touch*>& t) override { note("down", t); }
    void touchesMoved(const std::vector<engine::Touch*>& t) override { note("move", t); }
    void touchesEnded(const std::vector<engine::Touch*>& t) override { note("up", t); }
    void backKeyPressed() override { seen << engine::Director::get().steps() << " back\n"; }
    bool keyPressed(engine::Key k) override {
        seen << engine::Director::get().steps() << " key " << int(k) << "\n";
        return true;
    }
    void keyReleased(engine::Key k) override { seen << engine::Director::get().steps() << " release " << int(k) << "\n"; }
    // Tests compare this text whole, so the order of events, their steps and the number formatting
    // all count.
    std::ostringstream seen;

private:
    // Notes only the first touch, so the list must not be empty and a second finger would leave no
    // trace.
    void note(const char* what, const std::vector<engine::Touch*>& t) {
        seen << engine::Director::get().steps() << " " << what << " " << t[0]->location.x << ","
             << t[0]->location.y << "\n";
    }
};

// Resets the director before building the scene, so steps() starts again at 0 and two runs can be
// compared step by step. Copy out what an earlier probe has seen before calling this again.
Probe* freshScene() {
    engine::Director& d = engine::Director::get();
    d.reset();
    engine::Scene* scene = engine::Scene::create();
    Probe* probe = Probe::create();
    scene->addChild(probe);
    d.runWithScene(scene);
    return probe;
}

// `step` is the number of steps finished before the event is handed over. `p` matters only for
// touches.
struct Event {
    uint64_t step;
    char kind;           // d m u b (back) g (background) f (foreground), k K (Press), s S (Start)
    engine::Vec2 p;
    double away = 0;     // seconds in the background, for 'f'
};

}  // namespace

TEST(Recorder, ARecordingReplaysOnTheSameSteps) {
    // What a window did: events handed over right before these steps.
    const std::vector<Event> events = {
        {5, 'd', {100.5f, 200.25f}}, {6, 'm', {110, 200}}, {7, 'm', {120, 205}},
        {30, 'u', {120, 205}},       {31, 'd', {10, 10}},  {32, 'u', {10, 10}},
        {100, 'b', {}},              {130, 'g', {}},       {130, 'f', {}, 2.5},
        {131, 'd', {1, 2}},          {200, 'u', {1, 2}},   {210, 'k', {}},
        {215, 's', {}},              {216, 'K', {}},       {230, 'S', {}}};
    // Later than the last event (230), so the script must also carry the idle time at the end.
    const uint64_t endStep = 260;

    engine::WallClock::set(1700000000);
    Probe* live = freshScene();
    engine::Director& d = engine::Director::get();
    app::InputRecorder recorder(1700000000, false);
    size_t next = 0;
    for (uint64_t step = 0; step < endStep; ++step) {
        // A loop, since several events may share a step: 130 has both 'g' and 'f'. The list must
        // stay sorted by step, because an entry out of order would never match and would hold up
        // all those after it.
        while (next < events.size() && events[next].step == step) {
            const Event& e = events[next++];
            using T = engine::TouchPhase;
            // Going to the background and back is told to the recorder alone. The live director
            // sees nothing of it, so the 2.5 s show up only in the replay's clock.
            if (e.kind == 'g') recorder.background(step);
            else if (e.kind == 'f') recorder.foreground(e.away);
            else if (e.kind == 'b') d.input().queueBackKey(), recorder.back(step);
            else if (std::string("kKsS").find(e.kind) != std::string::npos) {
                // Small letters press and capitals release. The two keys overlap: Press is down
                // from 210 to 216, Start from 215 to 230.
                engine::Key k = e.kind == 'k' || e.kind == 'K' ? engine::Key::Press : engine::Key::Start;
                bool down = e.kind == 'k' || e.kind == 's';
                d.input().queueKey(k, down);
                recorder.key(k, down, step);
            } else {
                T phase = e.kind == 'd' ? T::Began : e.kind == 'm' ? T::Moved : T::Ended;
                d.input().queueTouch(phase, 0, e.p);
                recorder.touch(e.kind == 'd'   ? app::InputRecorder::Touch::Down
                               : e.kind == 'm' ? app::InputRecorder::Touch::Move
                                               : app::InputRecorder::Touch::Up,
                               e.p, step);
            }
        }
        // Runs after the events are queued, so an event listed at step 5 is handled while steps()
        // still reads 5.
        d.step();
    }
    // Taken before the next freshScene() resets the director. An empty text would let a replay
    // that handles nothing pass.
    std::string expected = live->seen.str();
    ASSERT_FALSE(expected.empty());

    std::string script = recorder.text(endStep);
    std::vector<app::Command> commands;
    std::string error;
    ASSERT_TRUE(app::parseScript(script, commands, error)) << error << "\n" << script;

    // The replay starts from the same time as the recording, so the final clock check measures the
    // replay alone.
    engine::WallClock::set(1700000000);
    Probe* replay = freshScene();
    app::ScriptDriver driver({}, nullptr, nullptr);
    app::DriverResult result = driver.run(commands);
    EXPECT_EQ(result.exitCode, 0) << result.error;
    EXPECT_EQ(replay->seen.str(), expected) << script;
    EXPECT_EQ(d.steps(), endStep);
    // 260 steps of game time plus 2.5 s away.
    EXPECT_DOUBLE_EQ(engine::WallClock::now(), 1700000000 + 260 / 60.0 + 2.5);
    d.reset();
    // The wall clock is shared by the whole process; left set, it would carry over into later
    // tests.
    engine::WallClock::useRealTime();
}

// A step is 1/60 s, which has no exact decimal form: 7 steps are 0.11666... s. The written seconds
// must still give back the same whole number of steps, for long waits too.
TEST(Recorder, WaitsAreWrittenSoThatTheyRoundBack) {
    for (uint64_t steps : {1ull, 2ull, 7ull, 59ull, 61ull, 1000ull, 123457ull}) {
        std::vector<app::Command> c;
        std::string error;
        ASSERT_TRUE(app::parseScript(app::waitLine(steps), c, error));
        EXPECT_EQ(app::waitSteps(c[0].value), (long long)steps);
    }
}

TEST(Driver, TapIsDownAStepThenUpAStep) {
    Probe* probe = freshScene();
    std::vector<app::Command> commands;
    std::string error;
    // 0.05 s is 3 steps, so the tap goes down at 3. The drag's last point is both moved to (7) and
    // lifted from (8).
    ASSERT_TRUE(app::parseScript("wait 0.05\ntap 10 20\ndrag 1 1 2 2 3 3\nback\n", commands, error));
    engine::WallClock::set(100);
    app::ScriptDriver({}, nullptr, nullptr).run(commands);
    EXPECT_EQ(probe->seen.str(),
              // steps() counts the steps finished before the handler runs
              "3 down 10,20\n4 up 10,20\n"
              "5 down 1,1\n6 move 2,2\n7 move 3,3\n8 up 3,3\n"
              "9 back\n");
    // 3 steps of waiting, 2 for the tap, 4 for the drag and 1 for back make 10.
    EXPECT_DOUBLE_EQ(engine::WallClock::now(), 100 + 10 / 60.0);
    engine::Director::get().reset();
    engine::WallClock::useRealTime();
}

// The header carries the start of the wall clock to the millisecond and the
// saved record; a clock line sets the replay's clock to exactly the value
// the session kept.
TEST(Recorder, TheHeaderAndClockLinesGiveTheReplayTheSessionsClock) {
    // The last two names, one with a space and one starting with '#', are absent from the record
    // line expected below.
    engine::SettingsStore::Values record = {
        {"GameRounds", "i:8"}, {"InfiniteLife", "b:1"}, {"StartTime", "i:4102444800"},
        {"odd key", "i:1"},    {"#x", "i:2"}};
    double start = app::recordedEpoch(1766624400.1234);
    EXPECT_DOUBLE_EQ(start, 1766624400.123);
    app::InputRecorder recorder(start, true, &record);
    recorder.volumes(0.25f, 1.0f);
    double later = app::recordedEpoch(1766624407.98765);
    // By steps alone the clock would be 1.5 s past the start at step 90; this moves it to nearly
    // 7.9 s past.
    recorder.clock(later, 90);
    recorder.touch(app::InputRecorder::Touch::Cancel, {57, 105}, 95);
    std::string text = recorder.text(100);
    EXPECT_NE(text.find("--clock 1766624400.123 --tall"), std::string::npos) << text;
    EXPECT_NE(text.find("\nrecord GameRounds=8 InfiniteLife=true StartTime=4102444800\n"), std::string::npos)
        << text;

    std::vector<app::Command> commands;
    std::string error;
    ASSERT_TRUE(app::parseScript(text, commands, error)) << error;
    // The header holding --clock yields no command, so the test sets the starting time itself
    // below.
    ASSERT_EQ(commands[0].kind, app::Command::Kind::Record);
    freshScene();
    engine::WallClock::set(start);
    app::ScriptDriver driver({}, nullptr, nullptr);
    driver.start();
    app::DriverResult result;
    // Stepped one by one instead of with run(), so the clock can be read between commands.
    for (const app::Command& c : commands) {
        // Read before the cancel is carried out: it was recorded at step 95, 5 steps after the
        // clock line at 90.
        if (c.kind == app::Command::Kind::Cancel) {
            EXPECT_DOUBLE_EQ(engine::WallClock::now(), later + 5 / 60.0);
        }
        if (!driver.step(c, result)) break;
    }
    EXPECT_FLOAT_EQ(engine::Director::get().audio().backgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(engine::Director::get().audio().effectsVolume(), 1.0f);
    EXPECT_TRUE(std::find_if(commands.begin(), commands.end(), [](const app::Command& c) {
                    return c.kind == app::Command::Kind::ClockSet;
                }) != commands.end());
    engine::Director::get().reset();
    engine::WallClock::useRealTime();
}
