// engine/director: the director owns the running scene and runs it one fixed
// step at a time. It sits above the modules it drives (timers, actions,
// input, the scene, the services); they read the loop's state from core
// (engine/core/loop.h), never the director.
//
//   engine::Director& d = engine::Director::get();
//   d.runWithScene(scene);
//   for (;;) d.step();          // one step = 1/60 s of game time
//
//
// A step (dt = the animation interval, 1/60 s by default) runs the queued
// input, then the actions in the order they were started, then the timers in
// the order they were scheduled, then drains the autorelease pool. Drawing is
// separate (draw()). The director never reads a clock: whoever drives it
// decides when a step happens.
//
// Three independent flags: pause() stops every timer and action (input and
// drawing go on); stopAnimation() stops stepping and drawing altogether (the
// app in the background); end() asks the program to exit after the current
// handler.
#pragma once
#include <memory>
#include "engine/core/draw_list.h"
#include "engine/core/geometry.h"
#include "engine/core/loop.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class InputDispatcher;
class AudioService;
class SettingsStore;
class HostRegistry;

class Director {
public:
    static Director& get();

    // Drops the scene, every timer, action and queued input; services stay
    // (the monkey's relaunch). Tests call resetEngine() instead.
    void reset();

    void setDesignSize(Size size);
    Size winSize() const { return loop().design; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }

    void runWithScene(Scene* scene);
    Scene* runningScene() const;

    // One fixed step. Does nothing while animation is stopped or after end().
    void step();
    // Game seconds stepped so far, and the number of steps.
    double time() const { return time_; }
    uint64_t steps() const { return steps_; }
    // True while a step runs: what is added now first advances next step.
    bool isStepping() const { return loop().stepping; }

    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }

    void end();
    bool hasEnded() const { return loop().ended; }

    // Visits the running scene into `out` (cleared first), then the focus ring.
    void draw(DrawList& out);

    Scheduler& scheduler();
    ActionManager& actions();
    InputDispatcher& input() { return *input_; }

    // Services. Defaults: a recording audio backend, an in-memory settings
    // store, an empty host registry.
    AudioService& audio() { return *audio_; }
    void setAudio(std::unique_ptr<AudioService> audio);
    SettingsStore& store() { return *store_; }
    void setStore(std::unique_ptr<SettingsStore> store);
    HostRegistry& host() { return *host_; }

private:
    Director();
    ~Director();
    double interval_ = 1.0 / 60.0;
    double time_ = 0;
    uint64_t steps_ = 0;
    bool paused_ = false, animating_ = true;
    Scene* scene_ = nullptr;
    std::unique_ptr<InputDispatcher> input_;
    std::unique_ptr<AudioService> audio_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<HostRegistry> host_;
};

// Every state the process keeps, back to a fresh start: the director (scene,
// timers, actions, input, pause and animation flags, design size, interval)
// and its services (a recording audio backend, an in-memory store, an empty
// host registry), the file lookup and the image, font and frame caches, the
// wall clock (real time) and the random source (unseeded). Tests call it
// before and after each case, so their order cannot matter.
void resetEngine();

}  // namespace engine
