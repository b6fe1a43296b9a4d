// Timed actions: end values, ordering, leftovers, blinks, entering the scene.
#include "tests/engine/engine_fixture.h"

using namespace engine;

using Actions = EngineTest;

// The four actions run side by side and end at different times, at 60 steps to the second: the
// move after 6 steps, the fade, which is the last, after 42. Each end value must be exact, with no
// rounding left from the steps.
TEST_F(Actions, LandExactlyOnTheirEndValues) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Spawn::create({MoveTo::create(0.1f, {57, 105}), ScaleTo::create(0.3f, 0.01f, 2.0f),
                                RotateBy::create(0.5f, 30), FadeOut::create(0.7f)}));
    step(6);
    EXPECT_EQ(n->getPosition(), Vec2(57, 105));
    step(36);
    EXPECT_FLOAT_EQ(n->getScaleX(), 0.01f);
    EXPECT_FLOAT_EQ(n->getScaleY(), 2.0f);
    EXPECT_FLOAT_EQ(n->getRotation(), 30);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0u);
}

// Halfway through, 15 of 30 steps, the opacity is half of 255. A fade that began at the node's own
// 40 would be near 147 by then.
TEST_F(Actions, FadesIgnoreTheStartingOpacity) {
    Node* n = Node::create();
    scene->addChild(n);
    n->setOpacity(40);
    n->runAction(FadeIn::create(0.5f));
    step(15);
    EXPECT_NEAR(n->getOpacity(), 127, 1);
    step(15);
    EXPECT_EQ(n->getOpacity(), 255);
}

// Both moves end in the same step, so the result depends on the order in which they are applied.
TEST_F(Actions, TheLaterStartedMoveSetsTheFinalPosition) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(0.1f, {10, 10}));
    n->runAction(MoveTo::create(0.1f, {20, 20}));
    step(6);
    EXPECT_EQ(n->getPosition(), Vec2(20, 20));
}

TEST_F(Actions, SequenceHandsLeftoverTimeOnAndRunsCallsInTheSameStep) {
    Node* n = Node::create();
    scene->addChild(n);
    uint64_t calledAt = 0;
    // The callback runs while its step is still under way and steps() does not count that step
    // yet, hence the + 1.
    n->runAction(Sequence::create({DelayTime::create(0.5f), FadeIn::create(0.2f),
                                   CallFunc::create([&] { calledAt = Director::get().steps() + 1; })}));
    step(60);
    EXPECT_EQ(calledAt, 42u);  // 0.7 s = 42 steps, the call in that step
}

TEST_F(Actions, RepeatRunsItsInnerActionNTimes) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->runAction(Repeat::create(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}), 3));
    // One round is 0.1 s, or 6 steps, so the calls fall in steps 6, 12 and 18. Step 17 is the last
    // with two, and the long run after it shows that no fourth comes.
    step(17);
    EXPECT_EQ(calls, 2);
    step(100);
    EXPECT_EQ(calls, 3);
}

TEST_F(Actions, BlinkHidesFirstHalfOfEachSliceAndRestores) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(Blink::create(1.0f, 3));  // slices of 20 steps
    step(5);
    EXPECT_FALSE(n->isVisible());
    step(10);
    EXPECT_TRUE(n->isVisible());
    step(45);
    EXPECT_TRUE(n->isVisible());
    // The same blink again on a node that starts out hidden: restoring means back to hidden, not
    // to visible.
    n->setVisible(false);
    n->runAction(Blink::create(1.0f, 3));
    step(60);
    EXPECT_FALSE(n->isVisible());
}

TEST_F(Actions, StackedBlinksLeaveTheNodeAsItWas) {
    Node* n = Node::create();
    scene->addChild(n);
    Action* first = n->runAction(Blink::create(10.0f, 20));
    step(60);
    n->runAction(Blink::create(10.0f, 20));  // starts while the first has hidden it
    EXPECT_FALSE(n->isVisible());
    n->stopAction(first);
    // 660 steps outlast the 600 of the second blink. It must not take the hidden state it started
    // in for the node's own.
    step(660);
    EXPECT_TRUE(n->isVisible());
}

// Time spent outside the scene does not count. After 30 steps outside and 30 inside, the
// one-second move is half done at x = 30; had it run from the start it would be at 60. The RefPtr
// keeps the node alive while it has no parent.
TEST_F(Actions, ActionOnANodeOutsideTheSceneStartsWhenItEnters) {
    RefPtr<Node> held(Node::create());
    Node* n = held.get();
    n->runAction(MoveTo::create(1.0f, {60, 0}));
    step(30);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    scene->addChild(n);
    step(30);
    EXPECT_NEAR(n->getPositionX(), 30, 0.01);
}

TEST_F(Actions, CallStepThatRemovesItsNodeEndsTheSequence) {
    Node* n = Node::create();
    scene->addChild(n);
    int after = 0;
    // The first call takes away the node that runs the sequence, so the test does not touch n
    // afterwards and only looks at the counter.
    n->runAction(Sequence::create({CallFunc::create([&] { n->removeFromParent(true); }),
                                   CallFunc::create([&] { ++after; })}));
    step(2);
    EXPECT_EQ(after, 0);
}

TEST_F(Actions, NoCallOnACleanedUpTarget) {
    struct Target : Node {
        int calls = 0;
        void hit() { ++calls; }
    };
    auto* target = make<Target>();
    // This reference keeps the target alive after its removal so that its counter can be read. The
    // runner stays in the scene, and its sequence reaches the call in step 6 of the 10.
    target->retain();
    scene->addChild(target);
    Node* runner = Node::create();
    scene->addChild(runner);
    runner->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create(target, &Target::hit)}));
    target->removeFromParent(true);
    step(10);
    EXPECT_EQ(target->calls, 0);
    target->release();
}

TEST_F(Actions, StopAllTouchesTheNodeOnly) {
    Node* parent = Node::create();
    Node* child = Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    parent->runAction(MoveTo::create(1, {1, 1}));
    child->runAction(MoveTo::create(1, {1, 1}));
    parent->stopAllActions();
    EXPECT_EQ(parent->numberOfRunningActions(), 0u);
    EXPECT_EQ(child->numberOfRunningActions(), 1u);
    parent->stopAction(nullptr);  // nothing
}

// The blink ends after 6 steps. The weak handle then yields null, which stopAction must accept.
TEST_F(Actions, WeakHandleToAnEndedActionReadsEmpty) {
    Node* n = Node::create();
    scene->addChild(n);
    Weak<Action> blink = n->runAction(Blink::create(0.1f, 1));
    step(6);
    EXPECT_FALSE(blink);
    n->stopAction(blink.get());  // harmless
}
