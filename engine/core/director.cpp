/*
 * Owns the running scene and the services, and moves the game on by one fixed interval per step.
 * Within a step control passes from queued input to actions to timers, and objects handed to the
 * autorelease pool are released only afterwards. Drawing is a separate pass that leaves time_ and
 * steps_ alone.
 */
#include "engine/core/director.h"

#include "engine/action/action.h"
#include "engine/audio/audio.h"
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
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      input_(std::make_unique<InputDispatcher>()),
      audio_(std::make_unique<RecordingAudio>()),
      store_(std::make_unique<SettingsStore>()),
      host_(std::make_unique<HostRegistry>()) {}

Director::~Director() = default;

void Director::reset() {
    input_->clear();
    if (scene_) {
        Scene* old = scene_;
        // scene_ is cleared before the exit hooks run, so code they call sees no running scene.
        scene_ = nullptr;
        old->onExit();
        old->cleanup();
        old->release();
    }
    AutoreleasePool::drain();
    actions_->clear();
    scheduler_->clear();
    // Dropping actions and timers destroys their callbacks, which may hand more objects to the
    // pool, hence the second drain.
    AutoreleasePool::drain();
    paused_ = false;
    animating_ = true;
    ended_ = false;
    stepping_ = false;
    time_ = 0;
    steps_ = 0;
    interval_ = 1.0 / 60.0;
}

void Director::setDesignSize(Size size) { design_ = size; }

void Director::setAnimationInterval(double seconds) {
    // Zero and negative intervals are ignored, so a step moves time forward.
    if (seconds > 0) interval_ = seconds;
}

void Director::runWithScene(Scene* scene) {
    // Retaining the new scene before letting go of the old one keeps the count right even when
    // both are the same object.
    if (scene) scene->retain();
    if (scene_) {
        scene_->onExit();
        scene_->cleanup();
        // The switch may be requested by a callback of the old scene, so its reference goes to the
        // pool and it lives until the next drain.
        scene_->autorelease();
    }
    scene_ = scene;
    if (scene_) scene_->onEnter();
}

Scene* Director::runningScene() const { return scene_; }

void Director::step() {
    if (!animating_ || ended_) return;
    stepping_ = true;
    const float dt = static_cast<float>(interval_);
    input_->processQueue();
    // Input handlers and actions may pause or end the game, so the flags are tested again before
    // each phase.
    if (!paused_ && !ended_) actions_->update(dt);
    if (!paused_ && !ended_) scheduler_->update(dt);
    actions_->clearFresh();
    scheduler_->clearFresh();
    time_ += interval_;
    ++steps_;
    stepping_ = false;
    AutoreleasePool::drain();
}

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }
void Director::end() { ended_ = true; }

void Director::draw(DrawList& out) {
    out.clear();
    if (scene_) scene_->visit(out, Affine{}, 255, Color3B{});
    input_->focus().draw(out);
}

void Director::setAudio(std::unique_ptr<AudioService> audio) {
    // A null service is ignored, so the current one stays. A real replacement destroys the old
    // object, and references to it must not be kept.
    if (audio) audio_ = std::move(audio);
}

void Director::setStore(std::unique_ptr<SettingsStore> store) {
    if (store) store_ = std::move(store);
}

}  // namespace engine
