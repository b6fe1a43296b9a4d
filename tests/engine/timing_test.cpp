// The fixed step: timers, pauses, ordering within a step.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include "tests/engine/engine_fixture.h"

using namespace engine;

namespace {
struct Ticker : Node {
    std::vector<uint64_t> fired;
    // steps() counts finished steps, so one is added to name the step now running, counted from 1.
    void tick(float) { fired.push_back(Director::get().steps() + 1); }
    // Never scheduled; it lets a test unschedule something that is not there.
    void other(float) {}
};
}  // namespace

using Timing = EngineTest;

TEST_F(Timing, OneSecondTimerFiresOnSteps60And120) {
    auto* t = make<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 1.0f);
    // One step more than two seconds, to show that nothing extra fires at 121. Sixty additions of
    // 1/60 must count as a full second in spite of rounding.
    step(121);
    EXPECT_EQ(t->fired, (std::vector<uint64_t>{60, 120}));
}

TEST_F(Timing, ShortIntervalsDoNotDrift) {
    auto* t = make<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 0.05f);
    step(300);
    // 0.05 s is 3 steps, so 300 steps hold 100 firings. A small error carried from one firing to
    // the next would move the last one off step 300.
    ASSERT_EQ(t->fired.size(), 100u);
    EXPECT_EQ(t->fired.front(), 3u);
    EXPECT_EQ(t->fired.back(), 300u);
}

TEST_F(Timing, SchedulingAgainOnlyChangesTheInterval) {
    auto* t = make<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 1.0f);
    step(30);
    t->schedule(&Ticker::tick, 2.0f);
    step(150);
    // The 30 steps already waited still count towards the new 2 s: it fires at step 120, where a
    // restarted timer would fire at 150. The count of 1 shows that no second timer was added.
    EXPECT_EQ(t->fired, (std::vector<uint64_t>{120}));
    EXPECT_EQ(Director::get().scheduler().count(), 1u);
    t->unschedule(&Ticker::other);  // not scheduled: nothing
    EXPECT_TRUE(t->isScheduled(&Ticker::tick));
}

TEST_F(Timing, GlobalAndNodePauseStopTime) {
    auto* a = make<Ticker>();
    auto* b = make<Ticker>();
    scene->addChild(a);
    scene->addChild(b);
    a->schedule(&Ticker::tick, 1.0f);
    b->schedule(&Ticker::tick, 1.0f);
    step(30);
    Director::get().pause();
    step(100);
    Director::get().resume();
    b->pauseSchedulerAndActions();
    step(30);
    // Steps are still numbered during a global pause, but timers gain nothing from them: 30 steps
    // before, 100 paused and 30 after make 160.
    EXPECT_EQ(a->fired, (std::vector<uint64_t>{160}));
    EXPECT_TRUE(b->fired.empty());
    b->resumeSchedulerAndActions();
    step(30);
    // b missed the global pause and its own 30 steps as well. It had 30 to its credit and gets the
    // other 30 from 161 to 190.
    EXPECT_EQ(b->fired, (std::vector<uint64_t>{190}));
}

TEST_F(Timing, NodePauseLeavesChildrenRunning) {
    auto* parent = make<Ticker>();
    auto* child = make<Ticker>();
    scene->addChild(parent);
    parent->addChild(child);
    // Pausing covers this node alone. The child below it keeps its own time and fires at step 60.
    parent->pauseSchedulerAndActions();
    child->schedule(&Ticker::tick, 1.0f);
    parent->schedule(&Ticker::tick, 1.0f);  // added while paused: waits too
    step(60);
    EXPECT_EQ(child->fired.size(), 1u);
    EXPECT_TRUE(parent->fired.empty());
}

TEST_F(Timing, StoppedAnimationDoesNotStepAndCatchesNothingUp) {
    auto* t = make<Ticker>();
    scene->addChild(t);
    t->schedule(&Ticker::tick, 1.0f);
    step(30);
    Director::get().stopAnimation();
    step(1000);
    Director::get().startAnimation();
    // The stopped 1000 add nothing, so 30 + 29 leaves the timer one step short and the next step
    // fires it.
    step(29);
    EXPECT_TRUE(t->fired.empty());
    step(1);
    EXPECT_EQ(t->fired.size(), 1u);
}

TEST_F(Timing, StepRunsInputThenActionsThenTimers) {
    std::vector<std::string> order;
    struct Recorder : Layer {
        std::vector<std::string>* order;
        void touchesBegan(const std::vector<Touch*>&) override { order->push_back("input"); }
        void tick(float) { order->push_back("timer"); }
    };
    auto* layer = make<Recorder>();
    layer->order = &order;
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    // The touch, the action and this timer are all due in the very first step, so only the order
    // of work within a step can decide how they are recorded.
    layer->schedule(&Recorder::tick, 1.0f / 60);
    layer->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(1.0f / 60), CallFunc::create([&] { order.push_back("action"); })})));
    Director::get().input().queueTouch(TouchPhase::Began, 1, {10, 10});
    step();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "action", "timer"}));
}

TEST_F(Timing, WhatADoneStepAddsFirstRunsNextStep) {
    std::vector<uint64_t> calls;
    auto* t = make<Ticker>();
    scene->addChild(t);
    // A timer that schedules another during the step must not see it fire now.
    t->schedule("first", [&](float) {
        t->schedule("second", [&](float) { calls.push_back(Director::get().steps() + 1); }, 1.0f / 60);
    }, 1.0f / 60);
    // Step 1 runs only the first timer, which adds the second. In step 2 the first schedules the
    // same name again, which keeps the waiting timer, and the second fires for the first time.
    step(1);
    EXPECT_TRUE(calls.empty());
    step(1);
    EXPECT_EQ(calls, (std::vector<uint64_t>{2}));
}

TEST_F(Timing, UnscheduledDuringAStepDoesNotRunLaterInIt) {
    auto* a = make<Ticker>();
    auto* b = make<Ticker>();
    scene->addChild(a);
    scene->addChild(b);
    // Both timers fall due in step 60 and the stopper was scheduled first. It cancels a timer that
    // is already due, so the scheduler has to notice removals while it goes through them.
    a->schedule("stopper", [&](float) { b->unscheduleAllSelectors(); }, 1.0f);
    b->schedule(&Ticker::tick, 1.0f);
    step(60);
    EXPECT_TRUE(b->fired.empty());
}

TEST(Random, MatchesTheCLibraryGenerator) {
    ::srand48(1700000000);
    // Both generators start from one seed, so each later draw can be compared with the system's
    // own.
    engine::srand48(1700000000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(engine::lrand48(), ::lrand48()) << "draw " << i;
}

// The child runs this test alone in a fresh process (the binary started
// again), so its first draw is the very first of the process.
TEST(Random, StartsInTheUnseededState) {
    // The default style forks this process, where an earlier test may already have seeded the
    // generator.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // glibc's first draw without seeding.
    EXPECT_EXIT(std::exit(engine::lrand48() == 851401618 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// srand48 leaves the low bits of every draw to the seed's lowest three bits;
// seedRand48 gives each of a run of seeds its own draws modulo 4.
TEST(Random, MixedSeedsSetEveryBitOfTheState) {
    // Turns a seed into a signature: the last two bits of 32 draws as text. Two seeds with equal
    // text look alike to any code that picks one of four.
    auto drawsModulo4 = [](bool mixed, long seed) {
        if (mixed)
            engine::seedRand48(static_cast<uint64_t>(seed));
        else
            engine::srand48(seed);
        std::string s;
        for (int i = 0; i < 32; ++i) s += char('0' + engine::lrand48() % 4);
        return s;
    };
    std::set<std::string> plain, mixed;
    for (long seed = 1700000000; seed < 1700000064; ++seed) {
        plain.insert(drawsModulo4(false, seed));
        mixed.insert(drawsModulo4(true, seed));
    }
    // lrand48 returns bits 17 to 47 of the 48-bit state, so modulo 4 sees bits 17 and 18. A bit
    // there depends only on itself and lower ones, and srand48 puts the seed at bit 16 and up.
    // Only the seed's lowest three bits reach them, so 64 seeds in a row give 8 sequences.
    EXPECT_EQ(plain.size(), 8u) << "srand48 seeding";
    EXPECT_EQ(mixed.size(), 64u);
    // Mixing must stay repeatable: the same seed gives the same draws.
    EXPECT_EQ(drawsModulo4(true, 1700000005), drawsModulo4(true, 1700000005));
    // Zero is the edge case: a mix that maps 0 to 0 would leave the state empty.
    engine::seedRand48(0);
    EXPECT_NE(engine::rand48State(), 0u);
}

TEST(WallClockTest, ManualClockMovesOnlyWhenTold) {
    WallClock::set(1000.5);
    WallClock::advance(2);
    EXPECT_DOUBLE_EQ(WallClock::now(), 1002.5);
    // The clock is shared by the whole process, so the real one is put back for the tests that
    // follow.
    WallClock::useRealTime();
    EXPECT_GT(WallClock::now(), 1.7e9);
}
