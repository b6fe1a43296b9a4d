// engine/action: timed changes of a node, run with Node::runAction.
//
//   sprite->runAction(Sequence::create({FadeIn::create(0.2f), FadeOut::create(0.7f),
//                                      CallFunc::create(this, &MyLayer::done)}));
//
// Every action lands exactly on its end value on its last step. A sequence
// hands leftover time to its next part, so call steps run in the same step
// the part before them ends. A call step that stops or removes its own node
// ends the sequence there; a call whose target has been cleaned up or freed
// never fires. Actions of nodes outside the running scene wait until the node
// enters it.
#pragma once
#include <functional>
#include <initializer_list>
#include <vector>
#include "engine/core/core.h"
#include "engine/scene/scene.h"

namespace engine {

class Action : public Ref {
public:
    Node* getTarget() const { return target_; }
    bool isDone() const { return done_; }
    // Stopped by stopAction, stopAllActions or clean-up.
    bool isStopped() const { return stopped_; }

    // Driving (the action manager and composite actions use these).
    virtual void start(Node* target);
    // Advances by dt; returns the time left over once the action is done.
    virtual float advance(float dt) = 0;
    virtual void stop();
    virtual float duration() const { return 0; }
    void markStopped() { stopped_ = true; }

protected:
    Node* target_ = nullptr;
    bool done_ = false;
    bool stopped_ = false;
};

// Base of actions with a duration: update(t) for t in 0..1, 1 on the last step.
class IntervalAction : public Action {
public:
    void start(Node* target) override;
    float advance(float dt) override;
    float duration() const override { return duration_; }

protected:
    explicit IntervalAction(float d) : duration_(d) {}
    virtual void update(float t) = 0;
    float duration_;
    double elapsed_ = 0;
};

class MoveTo : public IntervalAction {
public:
    static MoveTo* create(float d, Vec2 to);
    void start(Node* target) override;

protected:
    MoveTo(float d, Vec2 to) : IntervalAction(d), to_(to) {}
    void update(float t) override;
    Vec2 from_, to_;
};

class MoveBy : public MoveTo {
public:
    static MoveBy* create(float d, Vec2 delta);
    void start(Node* target) override;

private:
    MoveBy(float d, Vec2 delta) : MoveTo(d, {}), delta_(delta) {}
    Vec2 delta_;
};

// 0 -> 255 and 255 -> 0, whatever the opacity at the start.
class FadeIn : public IntervalAction {
public:
    static FadeIn* create(float d);

private:
    explicit FadeIn(float d) : IntervalAction(d) {}
    void update(float t) override;
};

class FadeOut : public IntervalAction {
public:
    static FadeOut* create(float d);

private:
    explicit FadeOut(float d) : IntervalAction(d) {}
    void update(float t) override;
};

// In each of `count` equal slices the node is hidden for the first half and
// shown for the second. The visibility at the start is written back once,
// when the blink ends or is stopped.
class Blink : public IntervalAction {
public:
    static Blink* create(float d, int count);
    void start(Node* target) override;
    void stop() override;

private:
    Blink(float d, int count) : IntervalAction(d), count_(count) {}
    void update(float t) override;
    void restore();
    int count_;
    bool restored_ = true;
};

class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    void start(Node* target) override;

private:
    ScaleTo(float d, float sx, float sy) : IntervalAction(d), endX_(sx), endY_(sy) {}
    void update(float t) override;
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float d, float degrees);
    void start(Node* target) override;

private:
    RotateBy(float d, float deg) : IntervalAction(d), delta_(deg) {}
    void update(float t) override;
    float start_ = 0, delta_;
};

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float d);

private:
    explicit DelayTime(float d) : IntervalAction(d) {}
    void update(float) override {}
};

class Sequence : public Action {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void start(Node* target) override;
    float advance(float dt) override;
    void stop() override;
    float duration() const override;

private:
    std::vector<Action*> parts_;
    size_t index_ = 0;
};

// Runs its parts together; done when the longest is.
class Spawn : public Action {
public:
    static Spawn* create(std::initializer_list<Action*> actions);
    ~Spawn() override;
    void start(Node* target) override;
    float advance(float dt) override;
    void stop() override;
    float duration() const override;

private:
    std::vector<Action*> parts_;
    double elapsed_ = 0;
};

class Repeat : public Action {
public:
    static Repeat* create(Action* inner, int times);
    ~Repeat() override;
    void start(Node* target) override;
    float advance(float dt) override;
    void stop() override;
    float duration() const override { return inner_->duration() * times_; }

private:
    Action* inner_ = nullptr;
    int times_ = 1, done_count_ = 0;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* inner);
    ~RepeatForever() override;
    void start(Node* target) override;
    float advance(float dt) override;
    void stop() override;

private:
    Action* inner_ = nullptr;
};

// Calls a member function (or any function) once. With a target node, the
// call is skipped when the target is freed or cleaned up.
class CallFunc : public Action {
public:
    template <class T>
    static CallFunc* create(T* target, void (T::*fn)()) {
        Weak<T> weak(target);
        return make<CallFunc>([weak, fn](Node*) {
            T* t = weak.get();
            if (t && !t->isCleanedUp()) (t->*fn)();
        });
    }
    // The function gets the node the action runs on (a "call with node").
    template <class T>
    static CallFunc* createN(T* target, void (T::*fn)(Node*)) {
        Weak<T> weak(target);
        return make<CallFunc>([weak, fn](Node* node) {
            T* t = weak.get();
            if (t && !t->isCleanedUp()) (t->*fn)(node);
        });
    }
    static CallFunc* create(std::function<void()> fn);
    explicit CallFunc(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    float advance(float dt) override;

private:
    std::function<void(Node*)> fn_;
};

// A list of sprite frames shown `delay` seconds each.
class Animation : public Ref {
public:
    static Animation* create(std::vector<const SpriteFrame*> frames, float delay);
    Animation(std::vector<const SpriteFrame*> f, float d) : frames(std::move(f)), delay(d) {}
    std::vector<const SpriteFrame*> frames;
    float delay;
};

// Plays an animation on a Sprite target.
class Animate : public IntervalAction {
public:
    static Animate* create(Animation* animation);
    void start(Node* target) override;

private:
    explicit Animate(Animation* a);
    void update(float t) override;
    RefPtr<Animation> animation_;
    int shown_ = -1;
};

// Every running action, in the order started. Node::runAction and friends
// use it; the director steps it.
class ActionManager {
public:
    // The process's running actions (the director steps them).
    static ActionManager& shared();
    void add(Action* action, Node* target);
    void remove(Action* action);
    void removeAll(Node* target);
    size_t count(const Node* target) const;
    size_t count() const;
    void update(float dt);
    void clearFresh();
    void clear();

private:
    struct Entry {
        Action* action;  // retained
        Node* target;
        Weak<Node> alive;
        bool dead;
        bool fresh;
    };
    std::vector<Entry> entries_;
    bool updating_ = false;
    void compact();
};

}  // namespace engine
