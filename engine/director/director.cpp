/*
 * Drives the game in fixed steps and swaps scenes, keeping the input dispatcher pointed at the
 * running one. Timers and actions are process-wide objects reached through shared(), and the
 * stepping, ended and design-size values live in loop(), where other modules read them. reset
 * drops the scene and pending work, while resetEngine also renews the services, caches, clock and
 * random state.
 */
#include "engine/director/director.h"

#include "engine/action/action.h"
#include "engine/asset/asset.h"
#include "engine/audio/audio.h"
#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/host/host.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/store/store.h"

namespace engine {

Director& Director::get() {
    static Director* director = new Director();  // never destroyed: nodes may outlive main
    return *director;
}

Director::Director()
    : input_(std::make_unique<InputDispatcher>()),
      audio_(std::make_unique<RecordingAudio>()),
      store_(std::make_unique<SettingsStore>()),
      host_(std::make_unique<HostRegistry>()) {}

Director::~Director() = default;

Scheduler& Director::scheduler() { return Scheduler::shared(); }
ActionManager& Director::actions() { return ActionManager::shared(); }

void Director::reset() {
    input_->clear();
    if (scene_) {
        Scene* old = scene_;
        scene_ = nullptr;
        // The dispatcher must let go of the scene before the release below may free it.
        input_->setScene(nullptr);
        old->onExit();
        old->cleanup();
        old->release();
    }
    AutoreleasePool::drain();
    actions().clear();
    scheduler().clear();
    AutoreleasePool::drain();
    paused_ = false;
    animating_ = true;
    loop().ended = false;
    loop().stepping = false;
    time_ = 0;
    steps_ = 0;
    interval_ = 1.0 / 60.0;
}

void resetEngine() {
    Director& d = Director::get();
    // This leaves the design size and services as they were, so they are restored separately
    // below.
    d.reset();
    d.resume();
    d.startAnimation();
    d.setDesignSize({480, 800});
    d.host().clear();
    // The old store's writer finishes before it goes.
    d.setStore(std::make_unique<SettingsStore>());
    d.setAudio(std::make_unique<RecordingAudio>());
    // Pending objects are released before the file lookup and caches are emptied.
    AutoreleasePool::drain();
    Files::get().clear();
    TextureCache::get().clear();
    SpriteFrameCache::get().clear();
    Font::clearCache();
    WallClock::useRealTime();
    setRand48State(kUnseededRand48State);
}

void Director::setDesignSize(Size size) { loop().design = size; }

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
    if (scene) scene->retain();
    if (scene_) {
        scene_->onExit();
        scene_->cleanup();
        // The pool takes over the director's reference, so a scene that replaces itself from its
        // own callback survives until the drain.
        scene_->autorelease();
    }
    scene_ = scene;
    // Input is pointed at the new scene before onEnter, so code run there already finds it in
    // place.
    input_->setScene(scene_);
    if (scene_) scene_->onEnter();
}

Scene* Director::runningScene() const { return scene_; }

void Director::step() {
    LoopState& state = loop();
    if (!animating_ || state.ended) return;
    // Timers scheduled while this is set are marked fresh. One added by an input handler is
    // therefore skipped by this step's scheduler update, and clearFresh lets it run in the next.
    state.stepping = true;
    const float dt = static_cast<float>(interval_);
    input_->processQueue();
    if (!paused_ && !state.ended) actions().update(dt);
    if (!paused_ && !state.ended) scheduler().update(dt);
    actions().clearFresh();
    scheduler().clearFresh();
    // Time and the step count advance even while paused, and also when a handler ended the game
    // during this step.
    time_ += interval_;
    ++steps_;
    state.stepping = false;
    // Draining last keeps objects released by a handler alive until the phases above are finished
    // with them.
    AutoreleasePool::drain();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }
void Director::end() { loop().ended = true; }

void Director::draw(DrawList& out) {
    // The list is emptied first so the caller can reuse it; the focus is drawn last and lands on
    // top of the scene.
    out.clear();
    if (scene_) scene_->visit(out, Affine{}, 255, Color3B{});
    input_->focus().draw(out);
}

void Director::setAudio(std::unique_ptr<AudioService> audio) {
    if (audio) audio_ = std::move(audio);
}

void Director::setStore(std::unique_ptr<SettingsStore> store) {
    if (store) store_ = std::move(store);
}

}  // namespace engine
