// Cost of one director step for a busy scene: 500 nodes, each with a
// running action (moves, fades, blinks and rotations in sequences).
#include <benchmark/benchmark.h>
#include "engine/engine.h"

using namespace engine;

// Setup and one warm-up step stay outside the timed loop, so an iteration costs one director step
// over the running actions.
static void BM_StepFiveHundredNodes(benchmark::State& state) {
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::create();
        s->setContentSize({62, 62});
        s->setPosition(static_cast<float>(i % 480), static_cast<float>(i % 800));
        scene->addChild(s, i % 5);
        Action* a = nullptr;
        // The kinds rotate evenly, 125 nodes each; as the z order cycles by five, each z level
        // holds 25 of each kind.
        switch (i % 4) {
            case 0: a = MoveBy::create(1.0f, {10, 10}); break;
            case 1: a = Sequence::create({FadeOut::create(0.5f), FadeIn::create(0.5f)}); break;
            case 2: a = Blink::create(1.0f, 3); break;
            default: a = RotateBy::create(0.5f, 30); break;
        }
        // The actions last a second at most; without the repeat they would run out and later
        // iterations would time idle nodes.
        s->runAction(RepeatForever::create(a));
    }
    d.step();
    for (auto _ : state) d.step();
    state.counters["actions"] = static_cast<double>(d.actions().count());
    d.reset();
}
BENCHMARK(BM_StepFiveHundredNodes)->Unit(benchmark::kMicrosecond);

// Nothing is stepped and no sprite has an action, so only building the draw list is timed.
static void BM_DrawListFiveHundredNodes(benchmark::State& state) {
    Director& d = Director::get();
    d.reset();
    Scene* scene = Scene::create();
    d.runWithScene(scene);
    for (int i = 0; i < 500; ++i) {
        Sprite* s = Sprite::create();
        s->setContentSize({62, 62});
        scene->addChild(s);
    }
    // Declared outside the loop, so its construction and destruction are not timed.
    DrawList list;
    for (auto _ : state) {
        d.draw(list);
        benchmark::DoNotOptimize(list.data());
    }
    // The director is shared by both benchmarks, so the scene is not left behind in it.
    d.reset();
}
BENCHMARK(BM_DrawListFiveHundredNodes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
