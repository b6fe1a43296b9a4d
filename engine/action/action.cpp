/*
 * Advances timed changes of nodes: the manager starts an action when it is added, then passes it
 * each step's time until it reports done. Interval actions turn elapsed time into a fraction for
 * update(), while composites drive their parts through the same start, advance and stop calls.
 * advance() returns the time it did not use, so one step can carry over several parts. start() has
 * to come before advance(), as it sets the target and resets progress. Composites and the manager
 * retain the actions they hold.
 */
#include "engine/action/action.h"

#include <algorithm>
#include <cmath>
#include "engine/asset/asset.h"

namespace engine {

namespace {
// Float steps of 1/60 add up to a hair under whole durations.
constexpr double kEpsilon = 1e-6;

// The reference from new goes to the autorelease pool, so a caller that keeps the action has to
// retain it or hand it to something that does.
template <class T>
T* made(T* action) {
    action->autorelease();
    return action;
}

// Nulls are dropped here so composites can call their parts unchecked. Each pointer kept takes one
// reference, which the composite's destructor gives back.
std::vector<Action*> retained(const std::vector<Action*>& in) {
    std::vector<Action*> out;
    for (Action* a : in) {
        if (!a) continue;
        a->retain();
        out.push_back(a);
    }
    return out;
}
}  // namespace

void Action::start(Node* target) {
    target_ = target;
    done_ = false;
}

void Action::stop() { stopped_ = true; }

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

float IntervalAction::advance(float dt) {
    elapsed_ += dt;
    // A duration of 0 ends on the first step and never reaches the division below. With duration
    // 0.2, elapsed 0.19 and dt 0.05, the sum is 0.24 and 0.04 is returned; an end reached through
    // kEpsilon would give a tiny negative, hence the clamp to 0.
    if (duration_ <= 0 || elapsed_ + kEpsilon >= duration_) {
        update(1.0f);
        done_ = true;
        return static_cast<float>(std::max(0.0, elapsed_ - std::max(0.0f, duration_)));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

MoveTo* MoveTo::create(float d, Vec2 to) { return made(new MoveTo(d, to)); }

void MoveTo::start(Node* target) {
    IntervalAction::start(target);
    // Read at start, not at creation, so a move inside a sequence begins where the earlier parts
    // left the node.
    from_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (t >= 1.0f) {
        target_->setPosition(to_);
        return;
    }
    target_->setPosition(from_ + (to_ - from_) * t);
}

MoveBy* MoveBy::create(float d, Vec2 delta) { return made(new MoveBy(d, delta)); }

void MoveBy::start(Node* target) {
    // Worked out again at each start, so repeated moves add up: a delta of 10 from x = 0 ends at
    // 10, then at 20.
    to_ = target->getPosition() + delta_;
    MoveTo::start(target);
}

FadeIn* FadeIn::create(float d) { return made(new FadeIn(d)); }
void FadeIn::update(float t) { target_->setOpacity(static_cast<int>(255 * t)); }

FadeOut* FadeOut::create(float d) { return made(new FadeOut(d)); }
void FadeOut::update(float t) { target_->setOpacity(static_cast<int>(255 * (1 - t))); }

Blink* Blink::create(float d, int count) { return made(new Blink(d, std::max(1, count))); }

void Blink::start(Node* target) {
    IntervalAction::start(target);
    // blinkDepth_ counts the blinks under way on the node. Only the first saves the visibility, as
    // a later one might catch the node in a hidden half.
    if (target->blinkDepth_++ == 0) target->blinkBase_ = target->isVisible();
    restored_ = false;
}

void Blink::update(float t) {
    if (t >= 1.0f) {
        restore();
        return;
    }
    double slice = 1.0 / count_;
    // With count 2 a slice is 0.5: t = 0.6 leaves about 0.1, under 0.25, so hidden; t = 0.8 leaves
    // about 0.3, so shown.
    double m = std::fmod(static_cast<double>(t), slice);
    target_->setVisible(m >= slice / 2);
}

// Both the last update and stop() come here, and restored_ keeps the depth from being lowered
// twice. Of overlapping blinks, the last to end writes the visibility back.
void Blink::restore() {
    if (restored_ || !target_) return;
    restored_ = true;
    if (--target_->blinkDepth_ <= 0) {
        target_->blinkDepth_ = 0;
        target_->setVisible(target_->blinkBase_);
    }
}

void Blink::stop() {
    restore();
    Action::stop();
}

ScaleTo* ScaleTo::create(float d, float s) { return made(new ScaleTo(d, s, s)); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { return made(new ScaleTo(d, sx, sy)); }

void ScaleTo::start(Node* target) {
    IntervalAction::start(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (t >= 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

RotateBy* RotateBy::create(float d, float degrees) { return made(new RotateBy(d, degrees)); }

void RotateBy::start(Node* target) {
    IntervalAction::start(target);
    start_ = target->getRotation();
}

// Computed from start_ rather than added step by step, so rounding does not build up.
void RotateBy::update(float t) { target_->setRotation(start_ + delta_ * t); }

DelayTime* DelayTime::create(float d) { return made(new DelayTime(d)); }

// Sequence -------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> actions) {
    return create(std::vector<Action*>(actions));
}

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    auto* s = new Sequence();
    s->parts_ = retained(actions);
    return made(s);
}

Sequence::~Sequence() {
    for (Action* a : parts_) a->release();
}

// Only the first part starts now; each later one starts when reached and so sees the node as its
// predecessors left it. An empty sequence is done on its first advance.
void Sequence::start(Node* target) {
    Action::start(target);
    index_ = 0;
    if (!parts_.empty()) parts_[0]->start(target);
}

float Sequence::advance(float dt) {
    float left = dt;
    while (index_ < parts_.size()) {
        Action* cur = parts_[index_];
        // For parts of 0.2 s, a call and 0.7 s, a first step of 0.25 ends the first, fires the
        // call and gives the third 0.05.
        left = cur->advance(left);
        if (!cur->isDone()) return 0;
        // A call step may have stopped us, or taken our node out of the scene.
        if (stopped_ || !target_->isRunning()) {
            // Stepping past the finished part keeps a call from firing again when the node comes
            // back to the scene. The next part is started but gets no time yet.
            ++index_;
            if (!stopped_ && index_ < parts_.size()) parts_[index_]->start(target_);
            return 0;
        }
        if (++index_ < parts_.size()) parts_[index_]->start(target_);
    }
    done_ = true;
    return left;
}

void Sequence::stop() {
    // Parts before this one have finished and those after it have not started, so only the current
    // one needs to undo anything, as a blink does.
    if (index_ < parts_.size()) parts_[index_]->stop();
    Action::stop();
}

float Sequence::duration() const {
    float d = 0;
    for (Action* a : parts_) d += a->duration();
    return d;
}

// Spawn ----------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> actions) {
    auto* s = new Spawn();
    s->parts_ = retained(std::vector<Action*>(actions));
    return made(s);
}

Spawn::~Spawn() {
    for (Action* a : parts_) a->release();
}

void Spawn::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    for (Action* a : parts_) a->start(target);
}

float Spawn::advance(float dt) {
    elapsed_ += dt;
    bool all = true;
    for (Action* a : parts_) {
        // Each part gets the whole dt and its own leftover is ignored; the spawn's leftover is
        // measured against its longest part. Parts of 0.2 and 0.5 at elapsed 0.55 give back 0.05.
        if (!a->isDone()) a->advance(dt);
        if (stopped_) return 0;
        all = all && a->isDone();
    }
    if (!all) return 0;
    done_ = true;
    return static_cast<float>(std::max(0.0, elapsed_ - duration()));
}

void Spawn::stop() {
    for (Action* a : parts_) {
        if (!a->isDone()) a->stop();
    }
    Action::stop();
}

float Spawn::duration() const {
    float d = 0;
    for (Action* a : parts_) d = std::max(d, a->duration());
    return d;
}

// Repeat ---------------------------------------------------------------------

Repeat* Repeat::create(Action* inner, int times) {
    auto* r = new Repeat();
    r->inner_ = inner;
    inner->retain();
    r->times_ = std::max(1, times);
    return made(r);
}

Repeat::~Repeat() { inner_->release(); }

void Repeat::start(Node* target) {
    Action::start(target);
    done_count_ = 0;
    inner_->start(target);
}

float Repeat::advance(float dt) {
    float left = dt;
    for (;;) {
        left = inner_->advance(left);
        if (stopped_ || !inner_->isDone()) return 0;
        if (++done_count_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->start(target_);
        // An inner action that ended exactly on the step begins its next round with the next step.
        // A zero-length one keeps looping, so its remaining rounds all run now.
        if (left <= 0 && inner_->duration() > 0) return 0;
    }
}

void Repeat::stop() {
    inner_->stop();
    Action::stop();
}

RepeatForever* RepeatForever::create(Action* inner) {
    auto* r = new RepeatForever();
    r->inner_ = inner;
    inner->retain();
    return made(r);
}

RepeatForever::~RepeatForever() { inner_->release(); }

void RepeatForever::start(Node* target) {
    Action::start(target);
    inner_->start(target);
}

// done_ is not set here, so the action runs until stopped or removed. Leftover time rolls into the
// next round: a 0.1 s inner action with dt 0.25 finishes twice and starts a third round with about
// 0.05.
float RepeatForever::advance(float dt) {
    float left = dt;
    // A zero-length inner action runs once per step, not in an endless loop.
    for (int guard = 0; guard < 1000; ++guard) {
        left = inner_->advance(left);
        if (stopped_ || !inner_->isDone()) return 0;
        inner_->start(target_);
        if (left <= 0 || inner_->duration() <= 0) return 0;
    }
    return 0;
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// CallFunc -------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>([fn = std::move(fn)](Node*) { fn(); });
}

// A call takes no time: the whole dt goes back for the next part.
float CallFunc::advance(float dt) {
    done_ = true;
    if (fn_) fn_(target_);
    return dt;
}

// Animate --------------------------------------------------------------------

Animation* Animation::create(std::vector<const SpriteFrame*> frames, float delay) {
    return make<Animation>(std::move(frames), delay);
}

Animate* Animate::create(Animation* animation) { return made(new Animate(animation)); }

Animate::Animate(Animation* a)
    : IntervalAction(a ? a->delay * static_cast<float>(a->frames.size()) : 0), animation_(a) {}

void Animate::start(Node* target) {
    IntervalAction::start(target);
    // No frame has index -1, so the update(0) that follows shows the first frame at once, even
    // when the action is restarted.
    shown_ = -1;
    update(0);
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_ || animation_->frames.empty()) return;
    int n = static_cast<int>(animation_->frames.size());
    // With 4 frames, t = 0.6 gives 2; t = 1 would give 4, past the end, so it is held at 3.
    int index = std::min(n - 1, static_cast<int>(t * n));
    if (index == shown_) return;
    shown_ = index;
    if (const SpriteFrame* f = animation_->frames[index]) sprite->setDisplayFrame(f);
}

// ActionManager --------------------------------------------------------------

ActionManager& ActionManager::shared() {
    static ActionManager* actions = new ActionManager();  // never destroyed: nodes may outlive main
    return *actions;
}

void ActionManager::add(Action* action, Node* target) {
    if (!action || !target) return;
    action->retain();
    action->start(target);
    // An entry added while the loop is stepping is marked fresh, and update() passes over it until
    // clearFresh() runs.
    entries_.push_back({action, target, Weak<Node>(target), false, loop().stepping});
}

void ActionManager::remove(Action* action) {
    for (Entry& e : entries_) {
        if (!e.dead && e.action == action) {
            e.dead = true;
            action->stop();
        }
    }
    // During update() entries are only marked dead: erasing would shift the indices it walks and
    // could release the action now advancing.
    if (!updating_) compact();
}

void ActionManager::removeAll(Node* target) {
    for (Entry& e : entries_) {
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->stop();
        }
    }
    if (!updating_) compact();
}

size_t ActionManager::count(const Node* target) const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [target](const Entry& e) { return !e.dead && e.target == target; });
}

size_t ActionManager::count() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
}

void ActionManager::update(float dt) {
    updating_ = true;
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead || entries_[i].fresh) continue;
        // The weak reference tells whether the node still exists. If it was freed, the entry is
        // dropped without stop(), which could touch the dead target.
        Node* node = entries_[i].alive.get();
        if (!node) {
            entries_[i].dead = true;
            continue;
        }
        if (!node->isRunning() || node->isPausedSelf()) continue;
        Action* action = entries_[i].action;
        action->advance(dt);
        // Index again: the action's calls may have added entries.
        if (!entries_[i].dead && action->isDone()) entries_[i].dead = true;
        if (loop().ended) break;
    }
    updating_ = false;
    compact();
}

void ActionManager::clearFresh() {
    for (Entry& e : entries_) e.fresh = false;
}

void ActionManager::clear() {
    // The list is emptied before the releases, so code run by an action's destruction finds no
    // half-released entries. stop() is not called.
    std::vector<Entry> old;
    old.swap(entries_);
    for (Entry& e : old) e.action->release();
}

void ActionManager::compact() {
    // Stable, so live actions keep the order they were started in. Autorelease puts off
    // destruction, as a caller further up may still be using the action.
    auto it = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
    for (auto j = it; j != entries_.end(); ++j) j->action->autorelease();
    entries_.erase(it, entries_.end());
}

}  // namespace engine
